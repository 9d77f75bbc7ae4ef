#pragma once

// libldap is opened at the first call of one of its functions (see
// CSharedLibrary); this opens it now, so that the first directory command
// need not wait for it.
void OpenLdapLibrary();
