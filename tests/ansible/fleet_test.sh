#!/usr/bin/env bash
# Runs the Ansible role against several host roots of this machine, each an inventory host with
# the local connection: the first run changes each, a second changes nothing, state=absent
# removes the product, a host whose target folder cannot be written fails with the installer's
# own text while the others succeed, and a user whose root the host refuses fails the host at
# the end while the next user is installed. An installer that leaves no report of its own
# fails its host, and (as the superuser) a report another account put where one was once
# expected is not taken for a user's outcome.
#   fleet_test.sh BIN_DIR      (BIN_DIR holds ovani-setup and arvos)
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
roles=$(cd "$here/../../packaging/ansible/roles" && pwd)

if ! command -v ansible-playbook >/dev/null; then
  echo "SKIPPED: ansible-playbook is not installed (Debian package ansible-core; make test installs it)"
  exit 77
fi

work=$(mktemp -d)
victim="" intruder="" victim_work=""
cleanup() {
  mountpoint -q "$work/readonly" 2>/dev/null && umount "$work/readonly"
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
  if [[ -n $victim ]]; then
    rm -f "/tmp/ovani-setup-$victim.json"
    if [[ -n $victim_work ]]; then rm -rf "$victim_work"; fi
    userdel -r "$victim" 2>/dev/null || true
  fi
  if [[ -n $intruder ]]; then userdel -r "$intruder" 2>/dev/null || true; fi
}
trap cleanup EXIT

# A folder no installation can write: a read-only file system for the superuser, whom folder
# permissions do not stop; a folder without write permission for anyone else. Where the
# superuser may not mount, the host refuses the copy as such a folder would (code 5).
mkdir -p "$work/readonly"
refusal=""
if [[ $(id -u) -eq 0 ]]; then
  if ! mount -t tmpfs -o ro,size=64k tmpfs "$work/readonly" 2>/dev/null; then
    echo "note: no read-only file system can be mounted here; desk4's copy is refused by ARVOS_FAULTS instead"
    refusal=', ARVOS_FAULTS: "FileCopy=5"'
  fi
else
  chmod 0555 "$work/readonly"
fi

user=$(id -un)
cat > "$work/inventory.yml" <<INVENTORY
desktops:
  vars:
    ansible_connection: local
    ansible_python_interpreter: /usr/bin/python3
    ovani_bin_dir: $bin
    ovani_environment: {ARVOS_TIMESCALE: "0"}
  hosts:
    desk1: {ovani_users: [{name: $user, root: $work/desk1, report: $work/desk1.json}]}
    desk2: {ovani_users: [{name: $user, root: $work/desk2}]}
    desk3: {ovani_users: [{name: $user, root: $work/desk3, directory: "Z:$work/desk3-target"}]}
INVENTORY
mkdir -p "$work/desk3-target"

export ANSIBLE_ROLES_PATH=$roles ANSIBLE_NOCOLOR=1 ANSIBLE_HOST_KEY_CHECKING=0 ANSIBLE_RETRY_FILES_ENABLED=0
export ANSIBLE_LOCAL_TEMP=$work/ansible-local ANSIBLE_REMOTE_TEMP=$work/ansible-remote ANSIBLE_FORKS=4
play() { ansible-playbook -i "$work/inventory.yml" "$here/site.yml" "$@" 2>&1 | tee "$work/last.log"; }
fail() { echo "FAILED: $*"; exit 1; }
# The recap's count for a host: recap HOST FIELD
recap() { sed -n "s/^$1 *:.* $2=\([0-9]*\).*/\1/p" "$work/last.log"; }
installed() { ARVOS_ROOT=$work/$1 "$bin/arvos" shell classes --json | grep -c '"OvCalendar"' || true; }

echo "== first run: each host changes"
play || fail "the first run did not succeed"
for h in desk1 desk2 desk3; do
  [[ $(recap $h changed) -ge 1 ]] || fail "$h did not change on the first run"
  [[ $(installed $h) -eq 1 ]] || fail "$h has no Ovani after the first run"
done
[[ -f "$work/desk3-target/OVANI.DLL" ]] || fail "desk3's target folder holds no OVANI.DLL"
grep -q '"outcome": "installed"' "$work/desk1.json" || fail "desk1's report does not say installed"

echo "== second run: nothing changes"
play || fail "the second run did not succeed"
for h in desk1 desk2 desk3; do [[ $(recap $h changed) -eq 0 ]] || fail "$h changed on the second run"; done

echo "== state=absent: removed"
play -e ovani_state=absent || fail "the removal did not succeed"
for h in desk1 desk2 desk3; do
  [[ $(recap $h changed) -ge 1 ]] || fail "$h did not change on removal"
  [[ $(installed $h) -eq 0 ]] || fail "$h still has Ovani after removal"
done
[[ ! -e "$work/desk3-target/OVANI.DLL" ]] || fail "desk3's OVANI.DLL stayed after removal"
for h in desk1 desk2 desk3; do
  [[ ! -e "$work/$h/drive_c/ARVOS/HELP/OVANI.HLP" ]] || fail "$h's OVANI.HLP stayed after removal"
done
grep -q '"outcome": "uninstalled"' "$work/desk1.json" || fail "desk1's report does not say uninstalled"

echo "== a host whose target folder is read-only fails with the installer's text"
cat >> "$work/inventory.yml" <<INVENTORY
    desk4:
      ovani_users: [{name: $user, root: $work/desk4, directory: "Z:$work/readonly"}]
      ovani_environment: {ARVOS_TIMESCALE: "0"$refusal}
INVENTORY
if play; then fail "the run with a read-only target succeeded"; fi
[[ $(recap desk4 failed) -eq 1 ]] || fail "desk4 did not fail"
grep -q "FileCopy failed with a return code of" "$work/last.log" || fail "desk4's failure does not carry the installer's text"
for h in desk1 desk2 desk3; do
  [[ $(recap $h failed) -eq 0 ]] || fail "$h failed beside desk4"
  [[ $(installed $h) -eq 1 ]] || fail "$h was not installed beside desk4"
done

# Stand-in installers that end well but leave no report of their own in the folder they were
# given: one writes nothing, one leaves a link to a report saying "installed". Each host has
# its own bin folder, the real arvos beside the stand-in, and fails saying so with its stderr.
echo "== a host whose installer leaves no report of its own fails saying so"
echo '{"outcome": "installed", "status": "", "boxes": []}' > "$work/planted.json"
declare -A stand_ins=(
  [desk6]='echo "desk6: the disk is full" >&2'
  [desk7]="ln -s '$work/planted.json' \"\$ARVOS_REPORT\"; echo 'desk7: linked' >&2"
)
for h in "${!stand_ins[@]}"; do
  mkdir -p "$work/$h-bin"
  ln -s "$bin/arvos" "$work/$h-bin/arvos"
  printf '#!/bin/sh\n%s\nexit 0\n' "${stand_ins[$h]}" > "$work/$h-bin/ovani-setup"
  chmod +x "$work/$h-bin/ovani-setup"
  cat >> "$work/inventory.yml" <<INVENTORY
    $h: {ovani_bin_dir: $work/$h-bin, ovani_users: [{name: $user, root: $work/$h}]}
INVENTORY
done
if play -l desk6,desk7; then fail "a run whose installer left no report succeeded"; fi
for h in "${!stand_ins[@]}"; do
  [[ $(recap $h failed) -eq 1 ]] || fail "$h did not fail"
  grep -q "^fatal: \[$h\]: FAILED.*the installer wrote no report.*$h: " "$work/last.log" \
    || fail "$h's failure does not say that no report was written, with the installer's stderr"
done

# A user's turn that fails before the installer runs (the host refuses a root every user can
# change) fails the host at the end with the host's own text; the next user is still installed.
echo "== a user whose host refuses its root leaves the next installed"
mkdir -m 0777 "$work/desk8-open"
cat >> "$work/inventory.yml" <<INVENTORY
    desk8: {ovani_users: [{name: $user, root: $work/desk8-open}, {name: $user, root: $work/desk8}]}
INVENTORY
if play -l desk8; then fail "a run with a refused host root succeeded"; fi
[[ $(recap desk8 failed) -eq 1 ]] || fail "desk8 did not fail"
[[ $(installed desk8) -eq 1 ]] || fail "desk8's second user was not installed after the first failed"
grep -q "^fatal: \[desk8\]: FAILED.*$user: arvos: the host root $work/desk8-open can be changed by every user.*1 of 2 users failed; succeeded: $user (installed)" \
  "$work/last.log" || fail "desk8's failure does not carry the host's text and who succeeded"

# The report once had a name anyone could guess in /tmp, where another account could make it
# first: the victim's installer could not replace it, and what the other account wrote was read
# as the victim's outcome. The victim's installation fails here (its target folder cannot be
# written), so a run that reports "installed" read someone else's file.
echo "== a report planted by another account is not read as a user's outcome"
if [[ $(id -u) -ne 0 ]]; then
  echo "note: not the superuser, so no accounts can be made; the planted report is not tried"
else
  victim=ovani-victim-$$ intruder=ovani-intruder-$$
  useradd -m -s /bin/sh "$victim"
  useradd -m -s /bin/sh "$intruder"
  victim_work=$(mktemp -d)
  mkdir "$victim_work/readonly"
  chown "$victim:" "$victim_work"
  runuser -u "$intruder" -- sh -c "echo '{\"outcome\":\"installed\"}' > /tmp/ovani-setup-$victim.json"
  cat >> "$work/inventory.yml" <<INVENTORY
    desk5:
      ansible_become_method: su
      ovani_users: [{name: $victim, root: $victim_work/root, directory: "Z:$victim_work/readonly"}]
INVENTORY
  if play -l desk5; then fail "the victim's failed installation was taken for a success"; fi
  [[ $(recap desk5 failed) -eq 1 ]] || fail "desk5 did not fail"
  grep -q "FileCopy failed with a return code of" "$work/last.log" \
    || fail "desk5's failure does not carry the victim's installer's text"
  ! grep -q "$victim: installed" "$work/last.log" || fail "the planted report was read as the victim's outcome"
  left=$(find /tmp -maxdepth 1 -user "$victim" -name 'ovani-setup-*' -type d)
  [[ -z $left ]] || fail "the private report folder stayed: $left"
fi
echo "PASSED"
