#pragma once

class CArchive;

// Base of the classes the document file stores as tagged object records.
// A class held by the thousands keeps no class pointer and is written
// through CArchive::WriteRecord instead.
class CObject {
public:
    virtual ~CObject() = default;
    // The class name written into the file's class header ("CEntry", ...).
    virtual const char* GetClassName() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
};
