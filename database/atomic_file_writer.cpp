/*
 * Bytes go to the target path plus ".part"; Commit closes that file and moves it over the target,
 * and any failure or missing Commit deletes it instead.
 */
#include "atomic_file_writer.h"

#include "errors.h"
#include "file_system.h"

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path), temporary_path_(path + ".part") {
    file_ = std::fopen(temporary_path_.c_str(), "wb");
    if (!file_) throw EFileCreateError(path_);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (file_) {
        std::fclose(file_);
        DeleteFileAlways(temporary_path_);
    }
}

void AtomicFileWriter::Write(const void* data, std::size_t length) {
    if (length && std::fwrite(data, 1, length, file_) != length) throw EFileCreateError(path_);
}

void AtomicFileWriter::Commit() {
    const bool flushed = std::fclose(file_) == 0;
    // Cleared first so the destructor never closes or deletes the file again.
    file_ = nullptr;
    if (!flushed || !ReplaceFileWith(temporary_path_, path_)) {
        DeleteFileAlways(temporary_path_);
        throw EFileCreateError(path_);
    }
}
