# Sourced by run.sh and test.sh once the packages are in, with the script's
# name in `script`: root goes on in a clone that belongs to someone else as
# its owner, so that nothing in it comes to belong to root and the owner can
# build and test there afterwards without root. An owner who has no account
# here, or who cannot write to the clone, could not use it; root goes on.
if [ "$(id -u)" -eq 0 ] && owner=$(stat -c %u .) && [ "$owner" -ne 0 ]; then
    if ! entry=$(getent passwd "$owner"); then
        echo "$script: this clone belongs to user ID $owner, who has no account here; going on as root" >&2
    else
        name=${entry%%:*}
        group=$(echo "$entry" | cut -d: -f4)
        home=$(echo "$entry" | cut -d: -f6)
        as_owner="setpriv --reuid=$owner --regid=$group --init-groups"
        if ! $as_owner test -w "$PWD"; then
            echo "$script: this clone belongs to $name, who cannot write to it; going on as root" >&2
        else
            echo "$script: this clone belongs to $name; going on as $name" >&2
            exec $as_owner env -u XDG_RUNTIME_DIR HOME="$home" USER="$name" LOGNAME="$name" sh "$script" "$@"
        fi
    fi
fi
