#!/bin/sh
# What scripts/install-deps.sh decides from the package database, tried on a
# copy of this system's own in which packages are held or removed. Stand-in
# apt-get and sudo note each call and install nothing.
#
# Usage: tests/install_deps.sh /path/to/scripts/install-deps.sh
set -u

script=${1:?usage: $0 /path/to/install-deps.sh}
real_db=${DPKG_ADMINDIR:-/var/lib/dpkg}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vekquilo-deps.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
chmod 755 "$tmp"

ok() { echo "ok - $*"; }
fail() {
    echo "not ok - $*"
    for f in out err calls; do
        [ -s "$tmp/$f" ] && { echo "--- $f"; cat "$tmp/$f"; }
    done
    exit 1
}

# Every package the tests need is installed here, or they would not run.
mkdir "$tmp/db" "$tmp/db/info" "$tmp/db/updates" "$tmp/bin"
cp "$real_db/status" "$tmp/db/status.orig"
for tool in apt-get sudo; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\nexit 1\n' "$tool" "$tmp" >"$tmp/bin/$tool"
    chmod 755 "$tmp/bin/$tool"
    [ "$(PATH="$tmp/bin:$PATH" command -v "$tool")" = "$tmp/bin/$tool" ] || fail "the stand-in $tool is not found first"
done
cp "$script" "$tmp/install-deps.sh"
: >"$tmp/calls"
chmod -R a+rX "$tmp"
chmod 666 "$tmp/calls"

# Sets the state of one package in the copy of the database.
with_state() {
    sed "/^Package: $1\$/,/^\$/ s/^Status: .*/Status: $2/" "$tmp/db/status.orig" >"$tmp/db/status"
    grep -A1 "^Package: $1\$" "$tmp/db/status" | grep -qx "Status: $2" || fail "no package $1 in $real_db/status"
}

# Runs the script as this user, or, for "unprivileged" when this user is root,
# as nobody, so that it cannot install.
run_deps() {
    : >"$tmp/calls"
    as=""
    [ "$1" = unprivileged ] && [ "$(id -u)" -eq 0 ] && as="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    shift
    $as env PATH="$tmp/bin:$PATH" DPKG_ADMINDIR="$tmp/db" sh "$tmp/install-deps.sh" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
}

with_state cmake "install ok installed"
run_deps self test || fail "with everything installed it exited with $?"
[ -s "$tmp/calls" ] && fail "with everything installed it called apt-get or sudo"
ok "nothing is installed when nothing is missing"

with_state cmake "hold ok installed"
run_deps self test || fail "with cmake held it exited with $?"
[ -s "$tmp/calls" ] && fail "with cmake held it called apt-get or sudo"
run_deps unprivileged run || fail "with cmake held, a user who cannot install was stopped"
ok "a held package counts as installed"

with_state xdotool "deinstall ok config-files"
run_deps self run || fail "a package only the tests need stopped the run command's set-up"
run_deps unprivileged test "sh scripts/test.sh build-x" && fail "a user who cannot install was let through"
grep -q "missing: xdotool\$" "$tmp/err" || fail "the message does not name the missing package"
grep -qx "    apt-get update && apt-get install -y --no-install-recommends xdotool" "$tmp/err" \
    || fail "the message does not give the line to run as root"
grep -q "then run \`sh scripts/test.sh build-x\` again" "$tmp/err" || fail "the message does not name the command that was run"
grep -q "^apt-get" "$tmp/calls" && fail "apt-get was called by a user who cannot install"
ok "a user who cannot install is told what to run as root, then which command to run again"

exit 0
