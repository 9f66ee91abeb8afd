# The layer check refuses a tree that breaks its layers, naming each fault and only the faults:
# runs couches.cmake on the small tree `fautif/` and compares what it says.
#
#   cmake -DCONTROLE=<couches.cmake> -DRACINE=<fautif> -P refus.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DRACINE=${RACINE} -P ${CONTROLE}
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
if(code EQUAL 0)
    message(FATAL_ERROR "Le contrôle des couches accepte un arbre fautif :\n${sortie}")
endif()
set(attendues
    "src/socle/valeur.h inclut src/stockage/base.h : src/stockage n'est pas sous src/socle"
    "src/stockage/base.h inclut src/ui/kit/theme.h : src/ui/kit n'est pas sous src/stockage"
    "src/ui/nouveau/ecran.h : ce dossier n'a pas de place parmi les couches"
    "instance/serveur/routeur.cpp inclut instance/donnees/lignes.h : instance/donnees n'est pas sous instance/serveur")
foreach(ligne IN LISTS attendues)
    string(FIND "${sortie}" "${ligne}" trouve)
    if(trouve EQUAL -1)
        message(FATAL_ERROR "Faute non signalée : « ${ligne} »\nSortie du contrôle :\n${sortie}")
    endif()
endforeach()
# Allowed includes are not reported: every reported line is one of the expected ones.
string(REGEX MATCHALL "  (src|instance)/[^\n]*" signalees "${sortie}")
list(LENGTH signalees n)
list(LENGTH attendues m)
if(NOT n EQUAL m)
    message(FATAL_ERROR "Le contrôle signale ${n} fautes au lieu de ${m} :\n${sortie}")
endif()
message(STATUS "Les ${m} fautes de l'arbre fautif sont signalées, et elles seules.")
