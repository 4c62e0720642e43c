#!/usr/bin/env bash
# slurm_cluster.sh [--max-array-size N] COMMAND [ARG...]
#
# Starts a one-node Slurm cluster of its own on this machine (munged,
# slurmctld and slurmd for this host, Debian's munge and slurm-wlm), runs
# COMMAND with SLURM_CONF pointing at it, and stops the daemons it started,
# by their process ids, when COMMAND ends, fails or is interrupted.
#
# Everything lives in a scratch folder: the configuration, the munge key and
# socket, the state, spool, pid and log files. The ports are picked at
# random among the free ones, so that two clusters can run side by side; a
# cluster that does not come up is tried again on other ports. The scratch
# folder is removed when COMMAND passes and kept (and named) when it fails.
# The node has the machine's cores, at least two; --max-array-size sets
# Slurm's MaxArraySize (array tasks 0 to N - 1; Slurm's default is 1001).
#
# Exit status: COMMAND's; 77 (ctest's "skipped") where this cannot run: not
# root, or Slurm or munge not installed. Where VAROD_REQUIRE_SLURM is set
# (CI, which installs them) a missing program is a failure.
set -uo pipefail
export PATH="$PATH:/usr/sbin:/sbin"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
missing() {
  if [[ -n ${VAROD_REQUIRE_SLURM:-} ]]; then
    echo "slurm_cluster.sh: $* (VAROD_REQUIRE_SLURM is set: this is a failure)" >&2
    exit 1
  fi
  skip "$@"
}

max_array_size=1001
if [[ ${1:-} == --max-array-size ]]; then
  max_array_size=$2
  shift 2
fi
(($# > 0)) || { echo "usage: slurm_cluster.sh [--max-array-size N] COMMAND [ARG...]" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || skip "a test cluster needs root (slurmd, and munged as the munge user)"
for program in munged mungekey slurmctld slurmd sbatch squeue sinfo scontrol scancel runuser; do
  command -v "$program" >/dev/null ||
    missing "$program is not installed (Debian: apt-get install slurm-wlm munge)"
done
getent passwd munge >/dev/null || missing "there is no munge user (Debian: apt-get install munge)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varod-slurm-XXXXXX")
# munged runs as the munge user and must reach its folder below.
chmod 755 "$scratch"
export SLURM_CONF=$scratch/slurm.conf
host=$(hostname -s)
cpus=$(nproc)
# Two tasks at a time need two cores; a one-core machine is taken at its word
# that it has two.
overrides=""
if ((cpus < 2)); then
  cpus=2
  overrides="SlurmdParameters=config_overrides"
fi
pids=()
ctld_pid=""

# Stops the daemons this script started: first the jobs still on the
# cluster (while its controller answers: a client would wait a long time
# for one that is gone), then slurmd, slurmctld and munged, each by its
# process id.
stop_cluster() {
  if [[ -n $ctld_pid ]] && kill -0 "$ctld_pid" 2>/dev/null; then
    timeout 10 scancel --user="$(id -un)" >/dev/null 2>&1
    local jobs
    for _ in $(seq 50); do
      kill -0 "$ctld_pid" 2>/dev/null || break
      jobs=$(timeout 5 squeue --noheader --user="$(id -un)" 2>/dev/null) || break
      [[ -z $jobs ]] && break
      sleep 0.2
    done
  fi
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
  done
  pids=()
}

status=1
command_pid=""
finish() {
  [[ -n $command_pid ]] && kill -TERM "$command_pid" 2>/dev/null && wait "$command_pid"
  stop_cluster
  if ((status == 0)); then
    rm -rf "$scratch"
  else
    echo "slurm_cluster.sh: the cluster's files are kept in $scratch" >&2
  fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A port nobody listens on (a connection to it is refused).
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

start_munge() {
  mkdir -p "$scratch/munge"
  chown munge:munge "$scratch/munge"
  chmod 700 "$scratch/munge"
  mungekey --create --keyfile="$scratch/munge/munge.key" || return 1
  chown munge:munge "$scratch/munge/munge.key"
  chmod 600 "$scratch/munge/munge.key"
  runuser -u munge -- munged --socket="$scratch/munge/munge.socket" \
    --key-file="$scratch/munge/munge.key" --log-file="$scratch/munge/munged.log" \
    --pid-file="$scratch/munge/munged.pid" --seed-file="$scratch/munge/munged.seed" --force ||
    return 1
  for _ in $(seq 100); do
    [[ -s $scratch/munge/munged.pid ]] && break
    sleep 0.1
  done
  [[ -s $scratch/munge/munged.pid ]] || return 1
  pids+=("$(cat "$scratch/munge/munged.pid")")
}

write_config() {
  local ctld_port=$1 slurmd_port=$2 s=$scratch/slurm
  mkdir -p "$s/state" "$s/spool" "$s/run" "$s/log"
  cat >"$SLURM_CONF" <<EOF
ClusterName=varodtest
SlurmctldHost=$host
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$scratch/munge/munge.socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
MaxArraySize=$max_array_size
# The whole queue every second rather than every minute: on this one small
# node, a task that waits for another (the throttle, an array that follows
# another) starts at once.
SchedulerParameters=sched_interval=1
$overrides
StateSaveLocation=$s/state
SlurmdSpoolDir=$s/spool
SlurmctldPidFile=$s/run/slurmctld.pid
SlurmdPidFile=$s/run/slurmd.pid
SlurmctldLogFile=$s/log/slurmctld.log
SlurmdLogFile=$s/log/slurmd.log
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
}

# Starts slurmctld and slurmd in the foreground of their own processes (so
# that their ids are known) and waits for the node to be idle.
start_slurm() {
  slurmctld -D -c -f "$SLURM_CONF" >"$scratch/slurm/log/slurmctld.out" 2>&1 &
  ctld_pid=$!
  pids=("$ctld_pid" "${pids[@]}")
  slurmd -D -f "$SLURM_CONF" >"$scratch/slurm/log/slurmd.out" 2>&1 &
  pids=("$!" "${pids[@]}")
  for _ in $(seq 150); do
    [[ $(timeout 5 sinfo --noheader --format=%T 2>/dev/null) == idle ]] && return 0
    kill -0 "${pids[0]}" 2>/dev/null && kill -0 "${pids[1]}" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

start_munge || { echo "slurm_cluster.sh: munged did not start" >&2; exit 1; }
up=0
for attempt in 1 2 3 4 5; do
  ctld_port=$(free_port)
  slurmd_port=$(free_port)
  [[ $ctld_port == "$slurmd_port" ]] && continue
  write_config "$ctld_port" "$slurmd_port"
  if start_slurm; then
    up=1
    break
  fi
  echo "slurm_cluster.sh: attempt $attempt on ports $ctld_port and $slurmd_port failed" >&2
  # Keep munged (the first daemon started); stop the other two.
  for pid in "${pids[@]:0:2}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  pids=("${pids[@]:2}")
  rm -rf "$scratch/slurm"
done
((up)) || { echo "slurm_cluster.sh: the cluster did not come up" >&2; exit 1; }
echo "slurm_cluster.sh: cluster up in $scratch (node $host, $cpus CPUs, port $ctld_port)"

# In the background, so that a signal to this script is taken at once.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"
