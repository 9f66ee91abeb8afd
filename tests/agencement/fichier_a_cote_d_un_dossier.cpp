// CTest label: agencement_fin
// No file stands beside a folder of its name: `x.h` or `x.cpp` next to a folder `x/` leaves a
// reader unsure whether the module is the file or the folder. Each such file goes into its folder,
// or takes another name. The check walks the workstation's sources, the demo instance, the tests
// and the benchmarks.
#include "soutien/soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The files under `racine`/`dossier` named as a folder beside them (`x.h` or `x.cpp` next to
// `x/`), relative to `racine`, sorted.
QStringList fichiers_a_cote_d_un_dossier(const QString& racine, const QString& dossier) {
    QStringList trouves;
    QDirIterator it(racine + QLatin1Char('/') + dossier, QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        for (const QLatin1String extension : {QLatin1String(".h"), QLatin1String(".cpp")})
            if (QFileInfo(chemin + extension).isFile()) trouves << QDir(racine).relativeFilePath(chemin + extension);
    }
    trouves.sort();
    return trouves;
}

QStringList dans_l_arbre(const QString& racine) {
    QStringList tous;
    for (const QString& dossier :
         {QStringLiteral("src"), QStringLiteral("instance"), QStringLiteral("tests"), QStringLiteral("bench")})
        tous << fichiers_a_cote_d_un_dossier(racine, dossier);
    return tous;
}

QString phrase(const QStringList& fichiers) {
    QString texte;
    for (const QString& f : fichiers) {
        const QString d = f.left(f.lastIndexOf(QLatin1Char('.')));
        texte +=
            QStringLiteral("%1 se tient à côté du dossier %2/ : à ranger dans ce dossier ou à renommer\n").arg(f, d);
    }
    return texte;
}

void ecrire(const QString& chemin) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(chemin);
    f.write("// vide\n");
}

}  // namespace

TEST(FichierACoteDUnDossier, AucunDansLArbre) {
    const QStringList trouves = dans_l_arbre(soutien::sources());
    EXPECT_TRUE(trouves.isEmpty()) << qPrintable(phrase(trouves));
}

// The check catches what it is for: a small tree with a module beside its folder, one inside
// its folder and one whose name only starts like a folder's.
TEST(FichierACoteDUnDossier, NommeChaqueFichierDUnArbreFautif) {
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString r = racine.path();
    ecrire(r + QStringLiteral("/instance/serveur.cpp"));
    ecrire(r + QStringLiteral("/instance/serveur.h"));
    ecrire(r + QStringLiteral("/instance/serveur/routeur.cpp"));
    ecrire(r + QStringLiteral("/src/ui/cadre/cadre.h"));
    ecrire(r + QStringLiteral("/src/ui/cadre_bis.cpp"));
    ecrire(r + QStringLiteral("/tests/soutien/acces/cadre.h"));
    ecrire(r + QStringLiteral("/tests/soutien/acces.h"));
    ecrire(r + QStringLiteral("/bench/commun/ecole.h"));
    const QStringList attendus{QStringLiteral("instance/serveur.cpp"), QStringLiteral("instance/serveur.h"),
                               QStringLiteral("tests/soutien/acces.h")};
    EXPECT_EQ(dans_l_arbre(r), attendus) << qPrintable(phrase(dans_l_arbre(r)));
}
