# Sourced by run.sh and test.sh once the packages are in, with the script's
# name in `script`: root goes on in a clone that belongs to someone else only
# as its owner, so that nothing in it comes to belong to root and the owner
# can build and test there afterwards without root.
if [ "$(id -u)" -eq 0 ] && owner=$(stat -c %u .) && [ "$owner" -ne 0 ]; then
    if entry=$(getent passwd "$owner"); then
        name=${entry%%:*}
        home=$(echo "$entry" | cut -d: -f6)
        echo "$script: this clone belongs to $name; going on as $name" >&2
        exec setpriv --reuid="$owner" --regid="$(id -g "$name")" --init-groups \
            env -u XDG_RUNTIME_DIR HOME="$home" USER="$name" LOGNAME="$name" sh "$script" "$@"
    fi
    echo "$script: this clone belongs to user $owner; going on as that user" >&2
    exec setpriv --reuid="$owner" --regid="$(stat -c %g .)" --clear-groups \
        env -u XDG_RUNTIME_DIR sh "$script" "$@"
fi
