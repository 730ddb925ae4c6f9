#pragma once

#include <cstdio>
#include <string>

// Writes a file so that nobody ever sees it half-made: the bytes go to a neighbouring
// temporary file that Commit moves over the target; without Commit the temporary file is removed.
class AtomicFileWriter {
public:
    // Raises EFileCreateError when the file cannot be created.
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(const void* data, std::size_t length);  // raises EFileCreateError
    void Commit();                                      // raises EFileCreateError

private:
    std::string path_, temporary_path_;
    std::FILE* file_ = nullptr;
};
