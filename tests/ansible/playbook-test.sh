#!/usr/bin/env bash
# The Ansible example, run with Debian's ansible-core against localhost
# (-c local) on throwaway prefixes: a migration that goes through, with its
# report fetched to the controller and the files at their targets, and one
# that exits with 1, which fails the host and still fetches its report.
# As root the prefix belongs to a throwaway system account, which the
# playbook becomes; it is removed however the test ends.
#
#   playbook-test.sh PELMOR_MIGRATE_CLI EXAMPLES_ANSIBLE_FOLDER
set -euo pipefail
cli=$1
examples=$2
command -v ansible-playbook >/dev/null || { echo "FAIL ansible-playbook is missing (Debian's ansible-core)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmor-ansible-XXXXXX")
account=""
cleanup() {
  rm -rf "$work"
  if [ -n "$account" ]; then userdel "$account" >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
chmod 755 "$work"

owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  account="pelmor-a$$"
  useradd --system --no-create-home --shell /usr/sbin/nologin "$account"
  owner=$account
fi

# A prefix of one user, owned by the owner, whose old list names one
# project with a log file (or, for the failing run, a project that is gone).
make_prefix() { # folder, project present (1/0)
  local prefix=$1 old="$1/drive_c/Program Files/Pelmor"
  mkdir -p "$prefix/dosdevices" "$old" "$prefix/drive_c/users/$owner/AppData/Roaming"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  printf '[Lists]\r\nC:\\Program Files\\Pelmor\\Daily.prj=1\r\n' >"$old/_pelmor.prj"
  if [ "$2" = 1 ]; then
    printf '[Project]\r\nName=Daily\r\n' >"$old/Daily.prj"
    printf 'log of Daily\r\n' >"$old/Daily.log"
  fi
  chown -R "$owner" "$prefix"
}
make_prefix "$work/good" 1
make_prefix "$work/bad" 0

export HOME=$work/controller ANSIBLE_LOCAL_TEMP=$work/controller/tmp ANSIBLE_REMOTE_TEMP=$work/remote-tmp
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
export ANSIBLE_ALLOW_WORLD_READABLE_TMPFILES=1
mkdir -p "$HOME"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

run_playbook() { # prefix, log
  ansible-playbook -i localhost, -c local "$examples/playbook.yml" \
    -e ansible_become_method=su -e "ansible_become_flags='-s /bin/sh'" \
    -e "{\"pelmor_prefixes\": [\"$1\"], \"pelmor_cli\": \"$cli\", \"pelmor_args\": [\"--all-users\"],
         \"pelmor_reports\": \"$work/reports\"}" >"$2" 2>&1
}

# ---- a migration that goes through
if ! run_playbook "$work/good" "$work/good.log"; then
  fail "the playbook failed on a prefix that migrates"; tail -n 30 "$work/good.log"
fi
report=$work/reports/localhost/0-good.json
if [ ! -f "$report" ]; then
  fail "no report fetched to the controller"
else
  python3 - "$report" "$owner" <<'PY' || fail "the fetched report is not that of a done migration"
import json, sys
report = json.load(open(sys.argv[1]))
assert report["result"] == "done", report["result"]
assert [u["user"] for u in report["users"]] == [sys.argv[2]], report["users"]
assert report["totals"]["copied"] == 2, report["totals"]
PY
fi
target="$work/good/drive_c/users/$owner/AppData/Roaming/Pelmor"
for name in Daily.prj Daily.log _pelmor.prj tarvex.txt; do
  [ -f "$target/$name" ] || fail "not migrated: $name"
  [ ! -e "$target/$name" ] || [ "$(stat -c %U "$target/$name")" = "$owner" ] || fail "$name is not $owner's"
done
grep -q 'Daily.prj=1' "$target/_pelmor.prj" 2>/dev/null || fail "the project is not registered"

# ---- exit 1: a failed host, its report fetched all the same
if run_playbook "$work/bad" "$work/bad.log"; then
  fail "the playbook passed although the tool exited with 1"
fi
grep -q "pelmor-migrate-cli exited with 1" "$work/bad.log" || { fail "the host did not fail for exit 1"; tail -n 30 "$work/bad.log"; }
report=$work/reports/localhost/0-bad.json
if [ ! -f "$report" ]; then
  fail "no report fetched for the failed host"
else
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); assert r["result"] == "failed", r["result"]' "$report" \
    || fail "the failed host's report does not say failed"
fi

if [ "$failures" -eq 0 ]; then
  echo "ok   the playbook migrates as the prefix's owner, fetches the report and fails the host on exit 1"
fi
[ "$failures" -eq 0 ]
