# The tests run under GoogleTest: QtTest's checks (QVERIFY, QCOMPARE and their QTRY_ forms) report
# to a QtTest run that does not exist there, so a failing one fails nothing. None may be used.
#
#   cmake -DRACINE=<root of the tree> -P verifications.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT RACINE)
    message(FATAL_ERROR "RACINE manque : la racine de l'arbre à vérifier.")
endif()
file(GLOB_RECURSE fichiers RELATIVE "${RACINE}" "${RACINE}/tests/*.h" "${RACINE}/tests/*.cpp"
     "${RACINE}/bench/*.h" "${RACINE}/bench/*.cpp")
list(SORT fichiers)
set(fautes "")
foreach(fichier ${fichiers})
    file(STRINGS "${RACINE}/${fichier}" lignes REGEX "(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*)[ \t]*\\(")
    foreach(ligne ${lignes})
        string(STRIP "${ligne}" ligne)
        if(NOT ligne MATCHES "^//")
            string(APPEND fautes "  ${fichier} : ${ligne}\n")
        endif()
    endforeach()
endforeach()
if(NOT fautes STREQUAL "")
    message(FATAL_ERROR "Vérifications de QtTest sous GoogleTest (elles n'échouent jamais) :\n${fautes}")
endif()
