#pragma once

#include <string>

class CSecret;

// The file that holds the password of a bind without a window. Like ssh with
// its keys, the program takes it only when no one but its owner can read
// it, so that a password lying open is noticed rather than used.
class CPasswordFile {
public:
    // The largest file taken; a password is far shorter.
    static constexpr long kMaxSize = 4096;

    // Reads the password of the file at path into password: the file's bytes
    // as they are, one line feed at their end aside. False, with reason
    // saying why (the path named), when the file is a symbolic link or no
    // regular file, when its group or others may read it, when it cannot be
    // read, is empty or is larger than kMaxSize.
    static bool Read(const std::string& path, CSecret& password, std::string& reason);
};
