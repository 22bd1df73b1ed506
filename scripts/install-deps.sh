#!/bin/sh
# Installs from Debian 12's packages what is missing: with "run" (the default)
# what building and running need, with "test" also what the tests need.
# Installing takes root or sudo; when neither is at hand it says what to run
# as root and fails. Nothing is asked when nothing is missing.
# A second argument names the command that called it, for that message.
set -eu
# libxkbcommon-dev: Qt's CMake files look for it on every configure.
run="cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-dev fonts-dejavu-core"
# tests/e2e_xvfb.sh: its own Xvfb server, xdotool to click and type,
# ImageMagick's import for the screenshot.
test="xvfb xdotool imagemagick"
case ${1:-run} in
    run) packages=$run ;;
    test) packages="$run $test" ;;
    *) echo "usage: $0 [run|test] [calling command]" >&2; exit 2 ;;
esac
caller=${2:-sh $0 ${1:-run}}

# The state itself, not the wanted action: a package the administrator holds
# reads "hold ok installed" and is as installed as any other.
missing=""
for p in $packages; do
    dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
missing=${missing# }

cannot_install() {
    cat >&2 <<MESSAGE
These packages are missing: $missing
Installing them takes root. As root, run
    apt-get update && apt-get install -y --no-install-recommends $missing
then run \`$caller\` again as yourself.
MESSAGE
    exit 1
}

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif ! command -v sudo >/dev/null 2>&1; then
    cannot_install
elif sudo -n true 2>/dev/null; then
    sudo=sudo
elif (: </dev/tty) 2>/dev/null; then
    # sudo asks for the password on the terminal; it also ends here for a
    # user it does not let in.
    echo "$caller: installing with sudo: $missing" >&2
    sudo -v || cannot_install
    sudo=sudo
else
    cannot_install
fi
$sudo apt-get update -q
# shellcheck disable=SC2086 # one word per package
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
