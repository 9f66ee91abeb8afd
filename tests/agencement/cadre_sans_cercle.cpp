// CTest label: maison_en_ordre
// The window's frame (`src/ui/cadre`) has no include running back: no header of the folder is
// included, directly or through other files of the folder, by the files it includes. A header
// and the sources that implement it are one piece: `x.h` with `x.cpp` and `x_*.cpp` (the longest
// such header wins), so that `fenetre.cpp` including `session.h` while `session.cpp` includes
// `fenetre.h` is a circle, though neither header includes the other.
#include "soutien/soutien.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString CADRE = QStringLiteral("src/ui/cadre");

// The piece of a file of the folder: the stem of its header, the longest header stem that names
// a source (`espace_synchro.cpp` is a piece of `espace.h`), else its own stem.
QString piece_de(const QString& fichier, const QStringList& souches) {
    const QString souche = QFileInfo(fichier).completeBaseName();
    if (fichier.endsWith(QLatin1String(".h"))) return souche;
    QString meilleure;
    for (const QString& s : souches)
        if ((souche == s || souche.startsWith(s + u'_')) && s.size() > meilleure.size()) meilleure = s;
    return meilleure.isEmpty() ? souche : meilleure;
}

// Each header of `dossier` (relative to `racine`) that the files it includes lead back to, with
// the road that does: "src/ui/cadre/a.h : a.cpp inclut b.h, b.cpp inclut a.h", sorted. An include
// is read on a line of its own (`#include "…"`), by its path from src/ or beside the file.
QStringList cercles(const QString& racine, const QString& dossier) {
    static const QRegularExpression inclusion(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                              QRegularExpression::MultilineOption);
    const QDir dir(racine + u'/' + dossier);
    const QStringList fichiers =
        dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDir::Name);
    QStringList souches;
    for (const QString& f : fichiers)
        if (f.endsWith(QLatin1String(".h"))) souches << QFileInfo(f).completeBaseName();
    const QString prefixe = dossier.mid(QStringLiteral("src/").size()) + u'/';
    // piece -> (piece it includes -> "file inclut header"), the first include of each pair kept.
    QMap<QString, QMap<QString, QString>> fleches;
    for (const QString& f : fichiers) {
        QFile lu(dir.filePath(f));
        if (!lu.open(QIODevice::ReadOnly)) continue;
        const QString texte = QString::fromUtf8(lu.readAll());
        const QString de = piece_de(f, souches);
        fleches[de];
        for (auto it = inclusion.globalMatch(texte); it.hasNext();) {
            const QString ecrit = it.next().captured(1);
            const QString inclus = ecrit.startsWith(prefixe) ? ecrit.mid(prefixe.size()) : ecrit;
            if (inclus.contains(u'/') || !souches.contains(QFileInfo(inclus).completeBaseName()) ||
                !inclus.endsWith(QLatin1String(".h")))
                continue;
            const QString vers = QFileInfo(inclus).completeBaseName();
            if (vers == de || fleches[de].contains(vers)) continue;
            fleches[de].insert(vers, f + QStringLiteral(" inclut ") + ecrit);
        }
    }
    QStringList fautes;
    for (const QString& depart : souches) {
        // Breadth first from the header's piece, each piece reached remembering whence.
        QMap<QString, QString> venu_de;
        QStringList file{depart};
        bool retour = false;
        QString dernier;
        while (!file.isEmpty() && !retour) {
            const QString ici = file.takeFirst();
            const QMap<QString, QString> sorties = fleches.value(ici);
            for (auto it = sorties.cbegin(); it != sorties.cend(); ++it) {
                if (it.key() == depart) {
                    retour = true;
                    dernier = ici;
                    break;
                }
                if (venu_de.contains(it.key())) continue;
                venu_de.insert(it.key(), ici);
                file << it.key();
            }
        }
        if (!retour) continue;
        QStringList route{fleches.value(dernier).value(depart)};
        for (QString ici = dernier; ici != depart; ici = venu_de.value(ici))
            route.prepend(fleches.value(venu_de.value(ici)).value(ici));
        fautes << dossier + u'/' + depart + QStringLiteral(".h : ") + route.join(QStringLiteral(", "));
    }
    fautes.sort();
    return fautes;
}

void ecrire(const QString& chemin, const QByteArray& texte) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(chemin);
    f.write(texte);
}

}  // namespace

TEST(CadreSansCercle, aucun_entete_du_cadre_n_est_inclus_par_ce_qu_il_inclut) {
    const QString racine = soutien::sources();
    // The folder is read for real: its headers are there to be followed.
    ASSERT_GE(QDir(racine + u'/' + CADRE).entryList({QStringLiteral("*.h")}, QDir::Files).size(), 10);
    const QStringList fautes = cercles(racine, CADRE);
    EXPECT_TRUE(fautes.isEmpty()) << qPrintable(fautes.join(u'\n'));
}

// The check names each circle of a small tree, and only those: two pieces whose sources include
// each other's header, two headers including each other, a circle through a piece's second
// source and an include written beside the file; a header that includes one of a circle without
// being included back, and an include left in a comment, are no circle.
TEST(CadreSansCercle, nomme_chaque_cercle_d_un_arbre_fautif) {
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString c = racine.path() + QStringLiteral("/src/ui/cadre/");
    ecrire(c + QStringLiteral("fenetre.h"), "#pragma once\n");
    ecrire(c + QStringLiteral("fenetre.cpp"), "#include \"ui/cadre/fenetre.h\"\n#include \"ui/cadre/session.h\"\n");
    ecrire(c + QStringLiteral("session.h"), "#pragma once\n#include \"ui/kit/acces.h\"\n");
    ecrire(c + QStringLiteral("session.cpp"),
           "#include \"ui/cadre/session.h\"\n// #include \"ui/cadre/app.h\"\n#include \"ui/cadre/fenetre.h\"\n");
    ecrire(c + QStringLiteral("espace.h"), "#pragma once\n#include \"ui/cadre/repartiteur.h\"\n");
    ecrire(c + QStringLiteral("espace_volet.cpp"), "#include \"ui/cadre/espace.h\"\n");
    ecrire(c + QStringLiteral("repartiteur.h"), "#pragma once\n");
    ecrire(c + QStringLiteral("repartiteur_menus.cpp"), "#include \"espace.h\"\n");
    ecrire(c + QStringLiteral("aide.h"), "#pragma once\n#include \"ui/cadre/palette.h\"\n");
    ecrire(c + QStringLiteral("palette.h"), "#pragma once\n#include \"ui/cadre/aide.h\"\n");
    ecrire(c + QStringLiteral("app.h"), "#pragma once\n");
    ecrire(c + QStringLiteral("app.cpp"), "#include \"ui/cadre/app.h\"\n#include \"ui/cadre/fenetre.h\"\n");
    const QStringList attendues = {
        QStringLiteral("src/ui/cadre/aide.h : aide.h inclut ui/cadre/palette.h, palette.h inclut ui/cadre/aide.h"),
        QStringLiteral("src/ui/cadre/espace.h : espace.h inclut ui/cadre/repartiteur.h, repartiteur_menus.cpp "
                       "inclut espace.h"),
        QStringLiteral("src/ui/cadre/fenetre.h : fenetre.cpp inclut ui/cadre/session.h, session.cpp inclut "
                       "ui/cadre/fenetre.h"),
        QStringLiteral("src/ui/cadre/palette.h : palette.h inclut ui/cadre/aide.h, aide.h inclut ui/cadre/palette.h"),
        QStringLiteral("src/ui/cadre/repartiteur.h : repartiteur_menus.cpp inclut espace.h, espace.h inclut "
                       "ui/cadre/repartiteur.h"),
        QStringLiteral("src/ui/cadre/session.h : session.cpp inclut ui/cadre/fenetre.h, fenetre.cpp inclut "
                       "ui/cadre/session.h"),
    };
    EXPECT_EQ(cercles(racine.path(), CADRE).join(u'\n').toStdString(), attendues.join(u'\n').toStdString());
}
