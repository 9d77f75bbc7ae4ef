#pragma once

#include <functional>
#include <string>
#include <string_view>

// Replaces a file's content all at once: the bytes go to a new file beside
// it, are flushed to disk and renamed over the old one, so a reader sees
// either the old content or the new, never a half-written file.
class CAtomicFile {
public:
    // How a replacement ended: the new file could not be created beside the
    // old one (no such folder, no permission), or it was created but its
    // bytes did not all reach the disk and the name.
    enum Result { replaced, notCreated, notWritten };

    // False when any step fails; the temporary file is then removed and the
    // old file left as it was.
    static bool WriteFile(const std::string& path, std::string_view bytes);
    // The same, telling which step failed.
    static Result Replace(const std::string& path, std::string_view bytes);
    // The same; nError: the system's error number of the step that failed
    // (0 when the file was replaced).
    static Result Replace(const std::string& path, std::string_view bytes, int& nError);
    // Hands bytes to the new file, in order; false when they could not all
    // be written (nError then tells why).
    using Writer = std::function<bool(std::string_view)>;
    // The same with bytes that are made while the file is written: produce
    // writes them through the writer it gets, a part at a time, and returns
    // false to give the file up (nError stays 0 unless a write failed).
    static Result Replace(const std::string& path, const std::function<bool(const Writer&)>& produce, int& nError);
    // A replaced file's blocks are freed after the replacement returns, on a
    // thread of its own; this waits until the last replaced file is freed.
    static void WaitForReplacedFiles();
    // Reads a whole regular file; false when it cannot be read.
    static bool ReadFile(const std::string& path, std::string& bytes);
};
