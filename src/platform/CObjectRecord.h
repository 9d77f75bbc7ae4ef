#pragma once

#include "platform/CObject.h"

class CArchive;

// The object record of a T that the document file stores among its tagged
// objects but that keeps no class pointer of its own (values held by the
// thousands in arrays): T gives the class name and its data.
template <class T>
class CObjectRecord : public CObject {
public:
    explicit CObjectRecord(T& object) : m_object(object) {}

    const char* GetClassName() const override { return T::ClassName(); }
    void Serialize(CArchive& ar) override { m_object.Serialize(ar); }

private:
    T& m_object;
};
