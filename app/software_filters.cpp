/*
 * Holds the three filter tables and the two lookups between a combo and the engine. ShownTexts
 * fills a combo with the entries' shown texts in table order, and ValueOf goes back from the text
 * the combo shows to that entry's value.
 */
#include "software_filters.h"

#include "ui_kit.h"

const std::vector<FilterEntry> kSoftwareTypes = {
    {"常规软件", "NM"}, {"顽固软件", "SW"}, {"流氓软件", "MW"}, {"本机已安装程序", kInstalledType}};

const std::vector<FilterEntry> kSoftwareSubTypes = {
    {"所有类型", "All"},
    {"浏览器插件", "Browsers Toolbar"},
    {"桌面自定义工具", "Desktop Customization"},
    {"下载管理工具", "Download Managers"},
    {"输入法", "Input Method"},
    {"网络优化工具", "Internet Operations"},
    {"系统维护优化工具", "Maintenance & Optimization"},
    {"音乐管理工具", "Music Management"},
    {"图像处理工具", "Photo Tools"},
    {"软件管理工具", "Software Management"},
    {"视频聊天工具", "Video Chat"},
    {"视频播放工具", "Video Players"},
    {"浏览器", "Web Browsers"},
    {"文件压缩包", "File Compression"},
    {"视频转换工具", "Video Converters"},
    {"ISO/CD/DVD烧录", "CD/DVD Burners"},
    {"语言翻译工具", "Language Software"},
    {"E-mail工具", "E-mail Software"},
    {"手机软件", "Mobile Phone Software"},
};

const std::vector<FilterEntry> kSoftwareSystems = {{"所有类型", "All"}, {"Win XP", "|5.1|"}, {"Win 7", "|6.1|"}};

std::vector<std::string> ShownTexts(const std::vector<FilterEntry>& entries) {
    std::vector<std::string> texts;
    for (const FilterEntry& entry : entries) texts.push_back(entry.shown);
    return texts;
}

// A linear scan that compares texts. With two equal shown texts the first entry wins. A combo that
// shows nothing, or a text that is in no entry, gives an empty string, which no table's value is.
std::string ValueOf(HWND combo, const std::vector<FilterEntry>& entries) {
    const std::string shown = ComboText(combo);
    for (const FilterEntry& entry : entries)
        if (shown == entry.shown) return entry.value;
    return "";
}
