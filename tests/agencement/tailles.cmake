# No source file of the workstation or of the demo instance grows past about a thousand lines: a
# file that does is split along its seams. Files that are one table of data are named here.
#
#   cmake -DRACINE=<root of the tree> -P tailles.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT RACINE)
    message(FATAL_ERROR "RACINE manque : la racine de l'arbre à vérifier.")
endif()
set(LIMITE 1050)
# The resource schema of the demo instance: one table of fields and choices.
set(TABLES_DE_DONNEES instance/donnees/schema_table.cpp)

file(GLOB_RECURSE fichiers RELATIVE "${RACINE}" "${RACINE}/src/*.h" "${RACINE}/src/*.cpp"
     "${RACINE}/instance/*.h" "${RACINE}/instance/*.cpp")
list(SORT fichiers)
set(fautes "")
foreach(fichier ${fichiers})
    if(fichier IN_LIST TABLES_DE_DONNEES)
        continue()
    endif()
    # file(STRINGS) drops empty lines: count the line ends instead.
    file(READ "${RACINE}/${fichier}" contenu)
    string(REGEX MATCHALL "\n" fins "${contenu}")
    list(LENGTH fins n)
    if(n GREATER LIMITE)
        string(APPEND fautes "  ${fichier} : ${n} lignes\n")
    endif()
endforeach()
if(NOT fautes STREQUAL "")
    message(FATAL_ERROR "Fichiers de plus de ${LIMITE} lignes, à partager selon leurs coutures :\n${fautes}")
endif()
list(LENGTH fichiers total)
message(STATUS "Aucun des ${total} fichiers ne dépasse ${LIMITE} lignes.")
