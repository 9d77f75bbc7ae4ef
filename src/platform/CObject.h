#pragma once

class CArchive;

// Base of every class the document file stores as a tagged object record.
class CObject {
public:
    virtual ~CObject() = default;
    // The class name written into the file's class header ("CEntry", ...).
    virtual const char* GetClassName() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
};
