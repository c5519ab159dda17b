#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# Starting and ending: two desks that do not meet, processes that leave nothing behind however they end, and what the
# script run says about itself.
set -euo pipefail
# shellcheck source=desk.sh
. "$(dirname "$0")/desk.sh"
# shellcheck source=client.sh
. "$here/client.sh"

# on DESK COMMAND...
on() {
    desk_use "$1"
    "${@:2}"
}

echo 'Two desks'
desk_start left
desk_start right
expect 'they have ports of their own' yes "$([ "${desk_port[left]}" != "${desk_port[right]}" ] && echo yes)"
on left expect_method viewer BezelButton SetButtonColor 'ButtonColor="1"' 0 ButtonColor 0 1
on right expect_method viewer BezelButton SetButtonColor 'ButtonColor="2"' 0 ButtonColor 0 2
on left expect_property BezelButton ButtonColor 1
on left monitor fault busy on
ask_monitor() { expect_answer "$1" "$2" viewer ei -nl ZT_Marovelton_Monitor; }
on left ask_monitor 'the busy one is busy' 'error 1: Device is Busy. Please try after some time..'
on right expect_property Monitor InputSource 0
on left monitor fault clear
desk_use left
password=$(<"$directory/password.admin")
desk_use right
run_client ein "http://admin:$password@127.0.0.1:$port/root/cimv2:ZT_Marovelton_Monitor"
expect 'the accounts of one are not those of the other' 'Http Exception: Invalid username/password.' "$answer"

echo 'A second process in the place of the first'
desk_use left
result=0
answer=$("$DESK_ENGINE" 2>&1) || result=$?
expect 'an engine on the same queues does not start' \
    "1: desk-engine: another engine serves the queues of key $(printf 0x%x "${desk_key[left]}")" "$result: $answer"
host_again() { # host_again PORT ACCOUNTS
    result=0
    answer=$("$DISPLAY_HOST" --mof "$source_dir/mof/desk.mof" --registration "$source_dir/mof/libcmpiDisplayManagement.reg" \
        --library "$DESK_LIBRARY" --accounts "$2" --port "$1" --ready-file "$directory/ready.again" 2>&1) || result=$?
}
host_again "$port" "$directory/accounts"
expect 'an object manager on the same port does not start' 1 "$result"
expect 'and says so' yes "$([[ $answer == *"$port"* ]] && echo yes)"
host_again 0 "$directory/nothing"
expect 'nor one without accounts' 1 "$result"
expect 'and says so, too' yes "$([[ $answer == *"$directory/nothing"* ]] && echo yes)"
expect 'neither says that it is ready' no "$([ -e "$directory/ready.again" ] && echo yes || echo no)"
on left expect_method viewer BezelButton SetButtonColor 'ButtonColor="0"' 0 ButtonColor 1 0

echo 'One ends, the other goes on'
left_port=${desk_port[left]}
desk_stop left
desk_use right
expect_method viewer BezelButton SetButtonColor 'ButtonColor="1"' 0 ButtonColor 2 1
run_client ein "http://admin:$password@127.0.0.1:$left_port/root/cimv2:ZT_Marovelton_Monitor"
expect 'nobody listens on its port' "Http Exception: Couldn't connect to server" "$answer"

echo 'The object manager ends while a request waits for the engine'
desk_use right
kill -s STOP "${desk_engine[right]}"
(
    trap - EXIT
    ask viewer ei ZT_Marovelton_Monitor
    printf '%s\n' "$answer" >"$directory/waiting"
) &
waiting=$!
eventually 'the request waits for the engine' queue_holds 0 1
host_stop
wait "$waiting"
expect 'its client is told' no "$(grep -q 'ZT:Marovelton_Monitor' "$directory/waiting" && echo yes || echo no)"
kill -s CONT "${desk_engine[right]}"
eventually 'the engine catches up' queue_holds 0 0
host_start
expect_property BezelButton ButtonColor 1
expect_property Monitor InputSource 0
desk_stop right

echo 'The process that started them is killed'
mkdir "$scratch/killed"
cat >"$scratch/killed/start.sh" <<'SCRIPT'
set -euo pipefail
. "$1/desk.sh"
desk_start
printf '%s\n' "${desk_engine[desk]}" "${desk_host[desk]}" "${desk_key[desk]}" >"$2.new"
mkfifo "$2.never"
mv "$2.new" "$2"
read -r <"$2.never"
SCRIPT
TMPDIR=$scratch/killed bash "$scratch/killed/start.sh" "$here" "$scratch/killed/started" >"$scratch/killed/log" 2>&1 &
starter=$!
has_started() {
    is_alive "$starter" || {
        cat "$scratch/killed/log"
        give_up 'it does not start'
    }
    [ -e "$scratch/killed/started" ]
}
eventually 'a desk of another process is up' has_started
{
    read -r other_engine
    read -r other_host
    read -r other_key
} <"$scratch/killed/started"
expect 'its processes are there' yes "$(is_alive "$other_engine" && is_alive "$other_host" && echo yes)"
expect 'and its queues' "$other_key $((other_key + 3))" "$(queues_of "$other_key" | cut -d' ' -f1 | sort | paste -sd' ')"
{
    kill -s KILL "$starter"
    wait "$starter" || true
} 2>/dev/null
other_gone() { ! is_alive "$other_engine" && ! is_alive "$other_host" && no_queue_of "$other_key"; }
eventually 'its processes and queues are gone' other_gone
expect 'neither process is left' no "$(is_alive "$other_engine" || is_alive "$other_host" && echo yes || echo no)"
expect 'no queue is left' '' "$(queues_of "$other_key")"
expect 'nor memory, nor a semaphore' '' "$(memory_of "$other_key")"
rm -r "$scratch/killed"

echo 'The script run'
expect 'it tells its use' '  ./run --check   shows one read and one change, then stops; exits with 0 only when the answers were right' \
    "$("$source_dir/run" --help | grep -e --check)"
result=0
answer=$("$source_dir/run" --nothing 2>&1) || result=$?
expect 'it refuses what it does not know' '2: run: no such option: --nothing; see run --help' "$result: $answer"
report
