#!/bin/sh
# Installs the Debian 12 packages that building, testing and the demo need.
set -e
PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libldap-dev libgtest-dev libgmock-dev \
libbenchmark-dev slapd ldap-utils fonts-dejavu-core xvfb xauth"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# The slapd package's own service is never used; keep it from starting.
$SUDO sh -c 'printf "#!/bin/sh\nexit 101\n" > /usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d'
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
