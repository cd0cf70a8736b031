#!/usr/bin/env bash
# Runs the Ansible role over SSH, as fleets are reached, against test desktops each with its own
# sshd, network and root view (test_hosts.sh), with forks: a check changes nothing, the first run
# installs the Debian package and the product for each user (become by su, or as the user the
# play connects as), the second changes nothing, an unreachable host fails alone, a user whose
# installation fails leaves the next one installed and fails the host with that user's texts,
# and state=absent removes the product and, with ovani_package_state, the package.
#   fleet_ssh_test.sh BUILD_DIR      (the build folder: its package is made with cpack)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
roles=$(cd "$here/../../packaging/ansible/roles" && pwd)

stamp() { printf "%s " "$(date +%T.%N | cut -c1-12)"; }
skip() { echo "SKIPPED: $*"; exit 77; }
command -v ansible-playbook >/dev/null || skip "ansible-playbook is not installed (Debian package ansible-core; make test installs it)"
[[ -x /usr/sbin/sshd ]] || skip "sshd is not installed (Debian package openssh-server; make test installs it)"
command -v dpkg-shlibdeps >/dev/null || skip "the package cannot be made (Debian package dpkg-dev; make test installs it)"
[[ $(id -u) -eq 0 ]] || skip "test hosts need namespaces and accounts of their own, which only the superuser makes"

work=$(mktemp -d)
users=()
source "$here/test_hosts.sh"
cleanup() {
  hosts_close
  for u in "${users[@]}"; do userdel -r "$u" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
hosts_open "$work" "ovani-fleet-$$" || skip "no network namespace can be made here"

stamp; echo "== the package, the accounts and the test hosts"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; echo "FAILED: the package could not be made"; exit 1; }
deb=$(ls "$work"/package/ovani_*.deb)
chmod 0755 "$work/package"
# The test's own copy of the programs, to look at a user's host root whatever the package does.
cp -r "$build/dist" "$work/bin"
chmod -R a+rX "$work/bin"
for role in alice bob carol; do
  users+=("ovf$$$role")
  # A password of "*" logs in by key alone: sshd refuses an account whose password is locked.
  useradd -m -s /bin/sh -p '*' "ovf$$$role"
done
alice=${users[0]} bob=${users[1]} carol=${users[2]}
for n in 1 2 3; do host_start $n; done
# The host the play reaches as the user itself has the programs already; no one becomes anyone.
in_host 2 dpkg -i "$deb" >"$work/preinstall.log" 2>&1 || { cat "$work/preinstall.log"; exit 1; }

# A sanitizer build's settings reach its programs on the test hosts as they reach them here.
sanitizers=""
for v in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  if [[ -n ${!v:-} ]]; then sanitizers+=", $v: \"${!v}\""; fi
done
cat > "$work/inventory.yml" <<INVENTORY
desktops:
  vars:
    ansible_user: root
    ansible_become_method: su
    ansible_python_interpreter: /usr/bin/python3
    ansible_ssh_private_key_file: $work/ssh/client_key
    ovani_environment: {ARVOS_TIMESCALE: "0"$sanitizers}
  hosts:
    desk1:
      ansible_host: $(host_address 1)
      ovani_package: $deb
      ovani_package_state: "{{ ovani_state }}"
      ovani_users: [{name: $alice}, {name: $bob}]
    desk2:
      ansible_host: $(host_address 2)
      ansible_user: $alice
      ovani_users: [{name: $alice}]
    desk3:
      ansible_host: $(host_address 3)
      ovani_package: $deb
      ovani_package_state: "{{ ovani_state }}"
      ovani_users: [{name: $carol, directory: 'Z:\\no-such-folder'}, {name: $bob}]
    gone:
      ansible_host: 198.19.255.254
INVENTORY

export ANSIBLE_ROLES_PATH=$roles ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_FORKS=4
export ANSIBLE_PIPELINING=1 ANSIBLE_HOST_KEY_CHECKING=1 ANSIBLE_SSH_RETRIES=0 ANSIBLE_TIMEOUT=10
export ANSIBLE_LOCAL_TEMP=$work/ansible-local ANSIBLE_SSH_CONTROL_PATH_DIR=$work/cp
export ANSIBLE_SSH_ARGS="-F none -o ControlMaster=auto -o ControlPersist=60s -o IdentitiesOnly=yes -o UserKnownHostsFile=$work/ssh/known_hosts -o StrictHostKeyChecking=yes"
# A run of the play, its output kept for the checks below; its status is the caller's to judge.
play() { in_control ansible-playbook -i "$work/inventory.yml" "$here/site.yml" "$@" >"$work/last.log" 2>&1; }
fail() { grep -v '^\(ok\|skipping\|included\):' "$work/last.log" | tail -60; echo "FAILED: $*"; exit 1; }
# The recap's count for a host: recap HOST FIELD
recap() { sed -n "s/^$1 *:.* $2=\([0-9]*\).*/\1/p" "$work/last.log"; }
# How many of host N's users (given by name) have Ovani registered in their own host root.
installed() {
  local n=$1 count=0 u
  shift
  for u in "$@"; do
    in_host "$n" runuser -u "$u" -- env ARVOS_DISPLAY=headless "$work/bin/arvos" shell classes --json 2>/dev/null \
      | grep -q '"OvCalendar"' && count=$((count + 1))
  done
  echo $count
}
package() { in_host "$1" dpkg-query -W -f='${Status}' ovani 2>/dev/null | grep -c "install ok installed" || true; }

stamp; echo "== a check before anything is there changes nothing"
play --check -l desk1,desk2 || fail "the check did not succeed"
for h in 1 2; do [[ $(recap desk$h changed) -ge 1 ]] || fail "the check does not tell that desk$h would change"; done
grep -q "$alice: would be installed" "$work/last.log" || fail "the check does not say what it would do for $alice"
[[ $(package 1) -eq 0 ]] || fail "the check installed the package on desk1"
[[ $(installed 2 "$alice") -eq 0 ]] || fail "the check installed Ovani for $alice on desk2"

stamp; echo "== first run: each host installs; the unreachable one and the failing user fail alone"
if play; then fail "the first run succeeded although a host is unreachable and a user fails"; fi
sed -n '/^PLAY RECAP/,$p' "$work/last.log"
[[ $(recap gone unreachable) -eq 1 ]] || fail "the unreachable host was not reported unreachable"
for h in 1 2; do
  [[ $(recap desk$h failed) -eq 0 && $(recap desk$h changed) -ge 1 ]] || fail "desk$h did not install beside the failures"
done
[[ $(package 1) -eq 1 ]] || fail "desk1 has no package after the first run"
[[ $(installed 1 "$alice" "$bob") -eq 2 ]] || fail "desk1's two users are not both installed (become by su)"
[[ $(installed 2 "$alice") -eq 1 ]] || fail "desk2's connection user is not installed"
[[ $(recap desk3 failed) -eq 1 ]] || fail "desk3, whose first user's target folder is missing, did not fail"
[[ $(installed 3 "$bob") -eq 1 ]] || fail "desk3's second user was not installed after the first failed"
grep -q "^fatal: \[desk3\]: FAILED.*$carol: not-installed: Installation did not succeed\. Path .*OVANI.DLL' is not valid\..*1 of 2 users failed; succeeded: $bob (installed)" \
  "$work/last.log" || fail "desk3's failure does not carry $carol's texts and who succeeded"

stamp; echo "== second run: nothing changes"
play -l desk1,desk2 || fail "the second run did not succeed"
for h in 1 2; do [[ $(recap desk$h changed) -eq 0 ]] || fail "desk$h changed on the second run"; done

stamp; echo "== a check of the removal changes nothing"
play --check -l desk1,desk2,desk3 -e ovani_state=absent || fail "the check of the removal did not succeed"
for h in 1 2 3; do [[ $(recap desk$h changed) -ge 1 ]] || fail "the check does not tell that desk$h would change"; done
grep -q "$bob: would be uninstalled" "$work/last.log" || fail "the check does not say what it would do for $bob"
[[ $(package 1) -eq 1 && $(installed 1 "$alice" "$bob") -eq 2 ]] || fail "the check removed something on desk1"
[[ $(installed 2 "$alice") -eq 1 ]] || fail "the check removed Ovani on desk2"

stamp; echo "== state=absent: the product goes, and the package where it was asked to"
play -l desk1,desk2,desk3 -e ovani_state=absent || fail "the removal did not succeed"
for h in 1 2 3; do [[ $(recap desk$h changed) -ge 1 ]] || fail "desk$h did not change on removal"; done
[[ $(installed 2 "$alice") -eq 0 ]] || fail "desk2 still has Ovani after removal"
[[ $(package 2) -eq 1 ]] || fail "desk2's package went, though its package state stayed present"
for h in 1 3; do
  [[ $(package $h) -eq 0 ]] || fail "desk$h still has the package after removal"
  in_host $h test ! -e /usr/bin/arvos || fail "desk$h's programs stayed after the package's removal"
done
[[ $(installed 1 "$alice" "$bob") -eq 0 && $(installed 3 "$bob") -eq 0 ]] || fail "a user still has Ovani after removal"
echo "PASSED"
