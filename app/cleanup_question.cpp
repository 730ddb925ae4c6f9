/*
 * Builds the confirmation text shown before a clean-up. It counts, for each list, the items to be
 * removed and the items passed over, names the processes to end, and returns an empty string when
 * nothing would be removed.
 */
#include "cleanup_question.h"


namespace {

void AppendListed(std::string& listing, const std::string& entry) {
    // The separator goes only between entries: "a", then "a, b".
    listing += (listing.empty() ? "" : ", ") + entry;
}

}  // namespace

std::string CleanupQuestion(const std::string& program, const std::vector<ListToClean>& lists,
                            const FindingList& processes) {
    std::string counts;
    int passed_over = 0;
    for (const ListToClean& list : lists) {
        int removed = 0;
        for (const Finding& item : *list.items) {
            if (item.ToBeRemoved())
                ++removed;
            else
                ++passed_over;
        }
        if (removed > 0) AppendListed(counts, list.caption + (" " + std::to_string(removed)) + " 项");
    }
    // With no item to remove, there is no question, even if processes would end or items are
    // passed over.
    if (counts.empty()) return "";
    std::string ended;
    for (const Finding& process : processes)
        if (process.ToBeRemoved()) AppendListed(ended, process.item);

    std::string question = program.empty() ? "即将清除以下项目:\n" : "即将清除 \"" + program + "\" 的以下项目:\n";
    question += counts + ".\n";
    if (!ended.empty()) question += "将结束以下进程: " + ended + "\n";
    if (passed_over > 0) question += "另有 " + std::to_string(passed_over) + " 项带有 <原因> 标注, 清除时将跳过.\n";
    return question + "是否确定执行清除操作?";
}
