#!/bin/sh
# Runs the built program in its own X server and drives it from outside, the
# way a user meets it: clicks on buttons, answers the boxes from the keyboard,
# and checks which commands reached the system.
#
# Usage: tests/e2e_xvfb.sh /path/to/vekquilo
# Needs Xvfb and xdotool (scripts/install-deps.sh). Set E2E_SHOT_DIR to keep
# a screenshot, taken with ImageMagick's import, of a box as it shows.
set -u

app=${1:?usage: $0 /path/to/vekquilo}
case $app in /*) ;; *) app=$PWD/$app ;; esac
[ -x "$app" ] || { echo "not ok - $app is not an executable" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "not ok - $tool is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done

title='Vek Quilo para Mac OS X'
client_width=615
client_height=446

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vekquilo-e2e.XXXXXX") || exit 2
xvfb_pid=
runner_pid=
app_pid=

stop() {
    # SIGTERM would be answered by the program closing its window; on an
    # error path it must simply go. Once the runner has its exit code it has
    # reaped it, and the number may already belong to another process.
    [ -n "$app_pid" ] && [ ! -s "$tmp/app.rc" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$runner_pid" ] && wait "$runner_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

log=$tmp/calls.log
expected=$tmp/expected.log
: >"$log"
: >"$expected"

# Stand-ins for the macOS tools, found first on PATH. Each argument is
# bracketed so that a command line handed over as one string, or split at
# the wrong places, shows up in the log.
mkdir "$tmp/bin"
for tool in defaults killall; do
    cat >"$tmp/bin/$tool" <<EOF
#!/bin/sh
{ printf '%s' "\$(basename "\$0")"; printf ' [%s]' "\$@"; echo; } >>'$log'
EOF
    chmod +x "$tmp/bin/$tool"
done

expect_call() {
    { printf '%s' "$1"; shift; printf ' [%s]' "$@"; echo; } >>"$expected"
}

# Polls a command every 50 ms until it succeeds or the seconds run out.
within() {
    ticks=$(($1 * 20))
    shift
    while ! "$@"; do
        ticks=$((ticks - 1))
        [ "$ticks" -gt 0 ] || return 1
        sleep 0.05
    done
}

ok() { echo "ok - $*"; }

fail() {
    echo "not ok - $*"
    echo "# commands run (expected):"; sed 's/^/#   /' "$expected"
    echo "# commands run (actual):"; sed 's/^/#   /' "$log"
    if [ -n "${DISPLAY:-}" ]; then
        echo "# windows on $DISPLAY:"
        for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
            echo "#   $w '$(xdotool getwindowname "$w" 2>/dev/null)' ${WIDTH:-?}x${HEIGHT:-?}+${X:-?}+${Y:-?}"
        done
    fi
    if [ -s "$tmp/app.out" ]; then
        echo "# program output:"; sed 's/^/#   /' "$tmp/app.out"
    fi
    exit 1
}

# --- X server ---------------------------------------------------------------
# -displayfd lets the server pick a free display and say so once it accepts
# clients, so parallel runs do not collide and no fixed wait is needed.
# -noreset: by default the server resets whenever its last client leaves, and
# a connection that arrives during the reset is dropped. The polling below
# (xdotool) comes and goes before the program has connected, so without it the
# program's own connection can fall into such a reset and it aborts with
# "could not connect to display".
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.out" 2>&1 &
xvfb_pid=$!
display_ready() { grep -q '^[0-9][0-9]*$' "$tmp/display"; }
if ! within 10 display_ready; then
    sed 's/^/# /' "$tmp/xvfb.out"
    fail "Xvfb did not start"
fi
DISPLAY=:$(cat "$tmp/display")
export DISPLAY
ok "Xvfb runs on $DISPLAY"

# --- the program ------------------------------------------------------------
# Its own home and runtime directories keep the run from touching the user's.
mkdir -m 700 "$tmp/home" "$tmp/runtime"
(
    HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/home/.config \
    XDG_CACHE_HOME=$tmp/home/.cache QT_QPA_PLATFORM=xcb PATH="$tmp/bin:$PATH" \
        "$app" >"$tmp/app.out" 2>&1 &
    echo $! >"$tmp/app.pid"
    wait $!
    echo $? >"$tmp/app.rc"
) 2>/dev/null &
runner_pid=$!
has_pid() { [ -s "$tmp/app.pid" ]; }
within 5 has_pid || fail "the program did not start"
app_pid=$(cat "$tmp/app.pid")

visible_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null; }

main_window() {
    [ -s "$tmp/app.rc" ] && fail "the program exited with code $(cat "$tmp/app.rc") before showing a window"
    main=$(visible_windows | head -n 1)
    [ -n "$main" ]
}
within 20 main_window || fail "no window of the program appeared within 20 s"
[ "$(visible_windows | wc -l)" -eq 1 ] || fail "more than one window at start: $(visible_windows | tr '\n' ' ')"
name=$(xdotool getwindowname "$main")
[ "$name" = "$title" ] || fail "main window is titled '$name', not '$title'"
ok "main window $main is titled '$title'"

eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y
[ "$WIDTH" -eq "$client_width" ] || fail "main window is $WIDTH wide, not $client_width"
menubar=$((HEIGHT - client_height))
[ "$menubar" -gt 0 ] || fail "main window is $HEIGHT high, leaving no room for a menu bar above $client_height"
ok "main window is ${WIDTH}x${HEIGHT}: a $client_width x $client_height client area below a $menubar-pixel menu bar"

# Buttons are 240x23 in two columns of the panel at (24,56) of the client area.
click_button() { # column (left|right), row top inside the panel
    case $1 in left) bx=26 ;; right) bx=290 ;; esac
    xdotool mousemove $((main_x + 24 + bx + 120)) $((main_y + menubar + 56 + $2 + 11)) click 1
}

find_box() {
    box=$(visible_windows | grep -vx "$main" | head -n 1)
    [ -n "$box" ]
}
# Without a window manager nobody but the program moves the focus.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; }
closed() { ! visible_windows | grep -qx "$answered"; }

wait_box() { # what the box is for
    within 10 find_box || fail "no box appeared after '$1'"
    box_name=$(xdotool getwindowname "$box")
    [ "$box_name" = "$title" ] || fail "the box after '$1' is titled '$box_name', not '$title'"
    within 5 focused || fail "the box after '$1' does not have the keyboard focus"
}

answer_box() { # key, what the box is for
    answered=$box
    xdotool key "$1"
    within 10 closed || fail "the box after '$2' is still open after $1"
    find_box && fail "another box ($box) opened after answering the one for '$2'"
}

log_matches() { cmp -s "$log" "$expected"; }
checked=0
check_log() { # what was done
    within 5 log_matches || fail "the commands run after $1 are not the expected ones"
    ok "$1 -> $(sed -n "$((checked + 1)),\$p" "$expected" | paste -s -d ';' - | sed 's/;/; /g')"
    checked=$(wc -l <"$expected")
}

# --- Dock: Yes restarts it ---------------------------------------------------
click_button left 24
wait_box "Dock 2D"
expect_call defaults write com.apple.dock no-glass -boolean YES
# The command runs to completion before the question is asked.
log_matches || fail "the commands run by the time the restart box showed are not the expected ones"
ok "'Dock 2D' asks to restart the Dock after running defaults"
if import -window root "$tmp/box.png" 2>/dev/null; then
    if [ -n "${E2E_SHOT_DIR:-}" ]; then
        mkdir -p "$E2E_SHOT_DIR" && cp "$tmp/box.png" "$E2E_SHOT_DIR/restart-dock-box.png" &&
            echo "# screenshot kept in $E2E_SHOT_DIR/restart-dock-box.png"
    fi
else
    echo "# could not take a screenshot"
fi
answer_box Return "Dock 2D"
expect_call killall Dock
check_log "'Dock 2D' answered Yes with Return"

# --- Finder: No leaves it alone, and the box keeps the window out of reach --
click_button left 104
wait_box "Mostrar arquivos ocultos"
expect_call defaults write com.apple.finder AppleShowAllFiles TRUE
log_matches || fail "the commands run by the time the restart box showed are not the expected ones"
# A click on another button while the box is open must not get through.
click_button left 24
within 5 focused || fail "the box lost the focus to a click on the main window"
answer_box Escape "Mostrar arquivos ocultos"
check_log "'Mostrar arquivos ocultos' answered No with Escape"

# --- crash reporter: the "Feito :)" box ---------------------------------------
# Also shows that nothing was left over from the No above or the click the
# box held back: the log must hold exactly this call next.
click_button left 224
wait_box "Desativar tela de travam. das apps"
answer_box Return "Desativar tela de travam. das apps"
expect_call defaults write com.apple.CrashReporter DialogType none
check_log "'Desativar tela de travam. das apps' confirmed with Return"

# --- quitting ------------------------------------------------------------------
# Without a window manager, and with none of the installed tools able to send
# a WM_DELETE_WINDOW client message, the close request is SIGTERM, which the
# program answers by closing its main window as the close box would.
kill -TERM "$app_pid"
exited() { [ -s "$tmp/app.rc" ]; }
within 10 exited || fail "the program did not exit within 10 s of SIGTERM"
app_pid=
rc=$(cat "$tmp/app.rc")
[ "$rc" -eq 0 ] || fail "the program exited with code $rc after SIGTERM"
ok "the program closes and exits with code 0 on SIGTERM"
log_matches || fail "commands ran after the last box was answered"
ok "no command ran beyond those answered for"
exit 0
