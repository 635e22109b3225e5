#!/bin/bash
# The real FTN programs the netmail end-to-end tests judge vornapp by, on
# 127.0.0.1: a hub binkd at 77:3640/1, an applicant binkd at 77:3640/9999
# that polls it once, and crashmail tossing the hub's inbound into a *.MSG
# netmail folder. Every file lives under ROOT.
#   judges.sh setup ROOT PORT [PASSWORD]
#                                write the configurations and make the folders;
#                                with PASSWORD, a session password on both sides
#   judges.sh hub ROOT           start the hub's binkd in the background
#   judges.sh poll ROOT          poll the hub once from the applicant's side
#   judges.sh toss ROOT DIR      toss the packets in DIR into ROOT/netmail
#   judges.sh stop ROOT          stop the hub's binkd
set -eu
what=$1 root=$2
# The tests put the programs' folder first on PATH (ftn_judges.cpp).
binkd=$(command -v binkd || echo /usr/sbin/binkd)

case $what in
setup)
  port=$3 password=${4:-}
  mkdir -p "$root"/{hub,applicant}/{outbound,inbound,insecure,temp} "$root"/{netmail,bad,crash/temp,crash/packets,crash/outbound}
  for side in hub applicant; do
    if [ $side = hub ]; then address=77:3640/1 name="Harbor Light BBS"; else address=77:3640/9999 name="Applicant BBS"; fi
    {
      echo "domain vornnet $root/$side/outbound 77"
      echo "address $address@vornnet"
      echo "sysname \"$name\""
      echo "location \"Loopback\""
      echo "sysop \"$side\""
      echo "nodeinfo 115200,TCP,BINKP"
      echo "inbound $root/$side/inbound"
      echo "inbound-nonsecure $root/$side/insecure"
      echo "temp-inbound $root/$side/temp"
      echo "log $root/$side/binkd.log"
      echo "loglevel 4"
      echo "pid-file $root/$side/binkd.pid"
      echo "try 1"
      if [ $side = hub ]; then
        echo "listen 127.0.0.1:$port"
        [ -z "$password" ] || echo "node 77:3640/9999@vornnet - $password"
      else
        echo "iport $port"
        echo "node 77:3640/1@vornnet 127.0.0.1:$port ${password:--}"
      fi
    } >"$root/$side/binkd.cfg"
  done
  cat >"$root/crash.prefs" <<PREFS
SYSOP "Zarin"
LOGFILE "$root/crash/crashmail.log"
LOGLEVEL 6
DEFAULTZONE 77
INBOUND "$root/hub/insecure"
OUTBOUND "$root/crash/outbound"
TEMPDIR "$root/crash/temp"
CREATEPKTDIR "$root/crash/packets"
PACKETDIR "$root/crash/packets"
STATSFILE "$root/crash/crashmail.stats"
AKA 77:3640/1
NETMAIL "NETMAIL" 77:3640/1 MSG "$root/netmail"
AREA "BAD" 77:3640/1 MSG "$root/bad"
PREFS
  ;;
hub)
  "$binkd" -s "$root/hub/binkd.cfg" >"$root/hub/binkd.out" 2>&1 &
  echo $! >"$root/hub/started.pid"
  # Up once it listens: its log says so (looked at every 0.1 s, for up to
  # a minute on a busy machine).
  for _ in $(seq 600); do
    grep -q "servmgr listen" "$root/hub/binkd.log" 2>/dev/null && exit 0
    sleep 0.1
  done
  echo "judges: the hub's binkd did not start" >&2
  cat "$root/hub/binkd.out" "$root/hub/binkd.log" >&2 2>/dev/null || true
  exit 1
  ;;
poll)
  "$binkd" -p -P 77:3640/1@vornnet "$root/applicant/binkd.cfg" >"$root/applicant/binkd.out" 2>&1
  ;;
toss)
  crashmail SETTINGS "$root/crash.prefs" TOSSDIR "$3" >"$root/crash/crashmail.out" 2>&1
  ;;
stop)
  if [ -f "$root/hub/started.pid" ]; then
    kill "$(cat "$root/hub/started.pid")" 2>/dev/null || true
  fi
  ;;
esac
