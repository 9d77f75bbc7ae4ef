#pragma once

#include <string>
#include <vector>

class CEntry;

// What a server says of itself in its root DSE, read once per connection:
// where its tree starts (the naming contexts) and which controls,
// extended operations and SASL mechanisms it offers. Empty until read, and
// empty when the server would not tell: the tree is then taken to start at
// the root, as it does in an X.500 directory.
class CRootDSE {
public:
    static constexpr const char* kPagedResults = "1.2.840.113556.1.4.319";

    // The attribute names to request, ending in a null pointer.
    static char** RequestedAttributes();

    void Clear();
    // Takes the attributes of the root DSE entry as the server returned them.
    void Take(const CEntry& entry);

    const std::vector<std::string>& GetNamingContexts() const { return m_namingContexts; }
    const std::vector<std::string>& GetSupportedControls() const { return m_supportedControls; }
    const std::vector<std::string>& GetSupportedExtensions() const { return m_supportedExtensions; }
    const std::vector<std::string>& GetSaslMechanisms() const { return m_saslMechanisms; }

    bool SupportsControl(const std::string& oid) const;
    // Names are resolved from the root unless the server lists naming
    // contexts and none of them is the root itself.
    bool IsTreeFromRoot() const;

private:
    std::vector<std::string> m_namingContexts;
    std::vector<std::string> m_supportedControls;
    std::vector<std::string> m_supportedExtensions;
    std::vector<std::string> m_saslMechanisms;
};
