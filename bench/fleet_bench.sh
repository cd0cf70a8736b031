#!/usr/bin/env bash
# The fleet role at scale: HOSTS test desktops in network and mount namespaces of the
# benchmark's own, each with its own sshd (tests/ansible/test_hosts.sh), two users each, reached
# as the superuser and become by su, FORKS at once. Prints the wall time of a first run (the
# package and both users installed) and of a second (nothing to change), per host, with the
# bytes both ways on a host's link and the controller's processor time; and the same runs on
# one more desktop alone, as a host's own time with nobody else served. Everything it starts is
# ended and its namespaces and accounts are removed.
#   fleet_bench.sh BUILD_DIR [HOSTS [FORKS]]     (defaults 100 and 50; needs the superuser)
# Ansible's own settings in the environment apply, such as ANSIBLE_STRATEGY=free.
set -euo pipefail
build=$(cd "$1" && pwd)
hosts=${2:-100} forks=${3:-50}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../tests/ansible" && pwd)
roles=$(cd "$here/../packaging/ansible/roles" && pwd)
[[ $(id -u) -eq 0 ]] || { echo "fleet_bench: the test desktops need the superuser" >&2; exit 1; }

work=$(mktemp -d)
users=()
source "$tests/test_hosts.sh"
cleanup() {
  hosts_close
  for u in "${users[@]}"; do userdel -r "$u" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
hosts_open "$work" "ovani-bench-$$"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/ovani_*.deb)
chmod 0755 "$work/package"
for role in first second; do
  users+=("ovb$$$role")
  useradd -m -s /bin/sh -p '*' "ovb$$$role"
done

started=$EPOCHREALTIME
pids=()
for n in $(seq 1 $((hosts + 1))); do host_start "$n" & pids+=($!); done
for pid in "${pids[@]}"; do wait "$pid"; done
awk -v n="$hosts" -v a="$started" -v b="$EPOCHREALTIME" -v s="${ANSIBLE_STRATEGY:-linear}" \
  'BEGIN { printf "started %d test desktops in %.1f s; strategy %s\n", n + 1, b - a, s }'

{
  echo "desktops:"
  echo "  vars:"
  echo "    ansible_user: root"
  echo "    ansible_become_method: su"
  echo "    ansible_python_interpreter: /usr/bin/python3"
  echo "    ansible_ssh_private_key_file: $work/ssh/client_key"
  echo "    ovani_package: $deb"
  echo "    ovani_environment: {ARVOS_TIMESCALE: \"0\"}"
  echo "    ovani_users: [{name: ${users[0]}}, {name: ${users[1]}}]"
  echo "  hosts:"
  echo "    alone: {ansible_host: $(host_address $((hosts + 1)))}"
  for n in $(seq 1 "$hosts"); do echo "    desk$n: {ansible_host: $(host_address "$n")}"; done
} > "$work/inventory.yml"

export ANSIBLE_ROLES_PATH=$roles ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_FORKS=$forks
export ANSIBLE_PIPELINING=1 ANSIBLE_HOST_KEY_CHECKING=1 ANSIBLE_TIMEOUT=30
export ANSIBLE_LOCAL_TEMP=$work/ansible-local ANSIBLE_SSH_CONTROL_PATH_DIR=$work/cp
export ANSIBLE_SSH_ARGS="-F none -o ControlMaster=auto -o ControlPersist=120s -o IdentitiesOnly=yes -o UserKnownHostsFile=$work/ssh/known_hosts -o StrictHostKeyChecking=yes"

# The bytes both ways on every host's link, as the control namespace counts them.
link_bytes() {
  in_control ip -s -j link show | python3 -c '
import json, sys
print(sum(l["stats64"]["rx"]["bytes"] + l["stats64"]["tx"]["bytes"]
          for l in json.load(sys.stdin) if l["ifname"].startswith("h")))'
}

# One run over the hosts LIMIT names (COUNT of them): its wall time, the controller's
# processor time, the bytes on the links, the recap's changed counts.
measure() {
  local name=$1 limit=$2 count=$3 before after changed
  before=$(link_bytes)
  /usr/bin/time -f "%e %U %S %M" -o "$work/time-$name" \
    ip netns exec "$hosts_prefix-ctl" ansible-playbook -i "$work/inventory.yml" -l "$limit" "$tests/site.yml" \
    >"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; echo "fleet_bench: the $name run failed" >&2; exit 1; }
  after=$(link_bytes)
  changed=$(sed -n 's/^[a-z0-9]* *:.* changed=\([0-9]*\).*/\1/p' "$work/$name.log" | sort -u | tr '\n' ' ')
  read -r wall user system peak < "$work/time-$name"
  awk -v name="$name" -v n="$count" -v f="$forks" -v wall="$wall" -v cpu="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
      -v bytes=$((after - before)) -v peak="$peak" -v changed="${changed% }" 'BEGIN {
    printf "%-13s %3d hosts, forks %2d: wall %6.1f s, %5.2f s a host; %4.0f KiB a host; controller processor %5.2f s a host, its largest process %3.0f MiB; changed= %s\n",
      name, n, (n < f ? n : f), wall, wall / n, bytes / n / 1024, cpu / n, peak / 1024, changed }'
}

measure "first alone" alone 1
measure "first fleet" 'desktops:!alone' "$hosts"
measure "second alone" alone 1
measure "second fleet" 'desktops:!alone' "$hosts"
