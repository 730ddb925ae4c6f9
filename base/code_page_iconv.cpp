/*
 * Implements the two platform conversions with iconv. Each call opens a fresh descriptor for its
 * direction, pushes the whole input through a 1024-byte buffer and appends each pass to out. It
 * fails on any iconv error other than a full buffer, and on any nonzero count of loosely converted
 * characters. The descriptor lives for one call only, so conversions share no state.
 */
#include <iconv.h>

#include <cerrno>

#include "code_page_platform.h"

namespace {

// One iconv conversion descriptor, closed at scope exit.
class IconvConverter {
public:
    IconvConverter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~IconvConverter() {
        if (IsOpen()) iconv_close(descriptor_);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    bool IsOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // False on any character the target lacks and on malformed input.
    bool Convert(const std::string& in, std::string& out) {
        // Empty input skips the loop and returns true with an empty out.
        out.clear();
        if (!IsOpen()) return false;
        // iconv takes a non-const input pointer but only advances it past the bytes it consumed.
        char* in_at = const_cast<char*>(in.data());
        std::size_t in_left = in.size();
        char buffer[1024];
        while (in_left > 0) {
            char* out_at = buffer;
            std::size_t out_left = sizeof buffer;
            const std::size_t result = iconv(descriptor_, &in_at, &in_left, &out_at, &out_left);
            // Each pass appends what it produced before its result is checked, so output written
            // before an E2BIG stop is kept; the next pass resumes at in_at.
            out.append(buffer, static_cast<std::size_t>(out_at - buffer));
            // E2BIG only means the buffer filled, so the loop runs again with an empty buffer. Any
            // other error, such as a byte sequence that does not convert, returns false.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
            // glibc counts characters it converted loosely; an exact conversion has none.
            if (result != static_cast<std::size_t>(-1) && result != 0) return false;
        }
        return true;
    }

private:
    iconv_t descriptor_;
};

}  // namespace

namespace code_page_platform {

bool ConvertUtf8ToCp936(const std::string& utf8, std::string& cp936) {
    // iconv_open takes the target encoding first and the source second.
    IconvConverter converter("CP936", "UTF-8");
    return converter.Convert(utf8, cp936);
}

bool ConvertCp936ToUtf8(const std::string& cp936, std::string& utf8) {
    IconvConverter converter("UTF-8", "CP936");
    return converter.Convert(cp936, utf8);
}

}  // namespace code_page_platform
