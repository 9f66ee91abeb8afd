#!/usr/bin/env bash
# A long exploration of the synchronisation model by hand, in an existing test build (the one
# outils/tester.sh makes): the model runs from every seed of a range, the range split between
# several processes, with the sanitizers' settings of the tests. Prints the failing seeds (each
# with the command that runs it again alone) and how many seeds passed; fails when one failed.
#
#   bash outils/explorer_modele.sh PREMIERE DERNIERE PAS [PROCESSUS]
#   bash outils/explorer_modele.sh 1 1000 400 6
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage : $0 PREMIERE DERNIERE PAS [PROCESSUS]" >&2
    exit 2
fi
racine="$(cd "$(dirname "$0")/.." && pwd)"
dossier="${MIREVO_CONSTRUCTION_TESTS:-$racine/construction-tests}"
binaire="$(find "$dossier/tests" -name test_api_convergence -type f -perm -u+x 2>/dev/null | head -n 1)"
if [ -z "$binaire" ]; then
    echo "test_api_convergence introuvable sous $dossier : lancez d'abord outils/tester.sh -L convergence" >&2
    exit 2
fi
premiere=$1
derniere=$2
pas=$3
processus=${4:-4}
# The leak check does not follow the thread-local blocks of libraries loaded later (the print and
# image plugins): the sanitizer of this compiler misreads them under the system's C library and its
# leak check then crashes at the program's end, the test passed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$racine/outils/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$racine/outils/ubsan.supp"
journaux="$(mktemp -d)"
nombre=$((derniere - premiere + 1))
part=$(((nombre + processus - 1) / processus))
for ((i = 0; i < processus; i++)); do
    a=$((premiere + i * part))
    b=$((a + part - 1))
    if [ "$a" -gt "$derniere" ]; then break; fi
    if [ "$b" -gt "$derniere" ]; then b=$derniere; fi
    MIREVO_MODELE_GRAINE="$a-$b" MIREVO_MODELE_PAS="$pas" "$binaire" \
        --gtest_filter='ModeleSynchro.SequencesAleatoiresJusquALaSynchronisationFinale' >"$journaux/$i.log" 2>&1 &
done
statut=0
wait || statut=1
grep -h "Graine en échec" "$journaux"/*.log | sed "s|\$| $binaire --gtest_filter='ModeleSynchro.*'|" || true
grep -h "graine(s) sur" "$journaux"/*.log || statut=1
if grep -q "Graine en échec" "$journaux"/*.log; then statut=1; fi
echo "Journaux : $journaux"
exit "$statut"
