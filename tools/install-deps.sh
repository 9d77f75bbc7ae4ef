#!/bin/sh
# Installs the Debian 12 packages that building, testing and the demo need.
set -e
# The validators of the installed desktop files: desktop-file-utils, appstream,
# libxml2-utils, shared-mime-info and groff-base. The start-up benchmark reads
# windows back from the X server through libxcb. The demo's check drives Quor
# in Xvfb with xdotool. 389-ds-base is the second directory server of the tests.
PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libldap-dev libicu-dev libgtest-dev libgmock-dev \
libbenchmark-dev slapd ldap-utils openssl libssl-dev fonts-dejavu-core fonts-noto-core fonts-noto-cjk xvfb xauth xdotool libxcb1-dev clang-14 libclang-rt-14-dev \
desktop-file-utils appstream libxml2-utils shared-mime-info groff-base 389-ds-base"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# Quor runs its own slapd; keep the package's system service from starting
# while it is installed, and leave the machine's policy as it was afterwards.
policy=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    $SUDO sh -c "printf '#!/bin/sh\nexit 101\n' > $policy && chmod +x $policy"
fi
status=0
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing || status=$?
[ -n "$policy" ] && $SUDO rm -f "$policy"
exit $status
