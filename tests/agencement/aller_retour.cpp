// CTest label: maison_en_ordre
// No two modules of one folder include each other: a module (a header and its source of the same
// name) that includes another's header is not included back by it. The establishment screens stand
// on their skeleton and are made by a registry none of them includes; the spreadsheet modules stand
// on the cell values (tableur) and the text keys (tableur_cles), the list readers on what they
// share (tableur_texte) and are chosen by a dispatcher (tableur_lecture) none of them includes; the
// demo instance's server pieces stand on one another one way only.
#include "soutien/soutien.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The folders held to it, each with the modules it is held to there (none named: all of them).
const QList<std::pair<QString, QStringList>> DOSSIERS = {
    {QStringLiteral("src/ui/etablissement"), {}},
    {QStringLiteral("src/regles/tableur"), {}},
    {QStringLiteral("instance/serveur"), {}},
};

// A folder's files: name (without its folder) -> text.
using Fichiers = QMap<QString, QString>;

// "a <-> b" for each pair of modules of `dossier` (as the includes name it, below the folder its
// program includes from: "src/regles/tableur" is included as "regles/tableur/…", the demo
// instance's "instance/serveur" as "serveur/…") that include each other, in name order.
QStringList allers_retours(const QString& dossier, const Fichiers& fichiers) {
    static const QRegularExpression inclusion(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\.h")"),
                                              QRegularExpression::MultilineOption);
    const QString prefixe = dossier.section(QLatin1Char('/'), 1) + QLatin1Char('/');
    QMap<QString, QSet<QString>> vers;
    for (auto f = fichiers.cbegin(); f != fichiers.cend(); ++f) {
        const QString module = QFileInfo(f.key()).completeBaseName();
        for (auto it = inclusion.globalMatch(f.value()); it.hasNext();) {
            const QString inclus = it.next().captured(1);
            if (!inclus.startsWith(prefixe)) continue;
            const QString autre = inclus.mid(prefixe.size());
            if (autre.contains(QLatin1Char('/')) || autre == module) continue;
            vers[module].insert(autre);
        }
    }
    QStringList fautes;
    for (auto m = vers.cbegin(); m != vers.cend(); ++m)
        for (const QString& autre : m.value())
            if (m.key() < autre && vers.value(autre).contains(m.key()))
                fautes << m.key() + QStringLiteral(" <-> ") + autre;
    fautes.sort();
    return fautes;
}

Fichiers lire_le_dossier(const QString& dossier) {
    Fichiers fichiers;
    const QDir d(soutien::sources() + QLatin1Char('/') + dossier);
    for (const QString& nom : d.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
        QFile f(d.filePath(nom));
        if (f.open(QIODevice::ReadOnly)) fichiers.insert(nom, QString::fromUtf8(f.readAll()));
    }
    return fichiers;
}

// A folder of the workstation and one of the demo instance, each with the name its files give it
// in their includes and that of another folder beside it.
struct DossierDEssai {
    QString dossier;
    QString nom;
    QString voisin;
};
const QList<DossierDEssai> DOSSIERS_D_ESSAI = {
    {QStringLiteral("src/ui/maison"), QStringLiteral("ui/maison"), QStringLiteral("ui/autre")},
    {QStringLiteral("instance/maison"), QStringLiteral("maison"), QStringLiteral("autre")},
};

TEST(AllerRetour, la_lecture_trouve_deux_modules_qui_s_incluent_l_un_l_autre) {
    for (const DossierDEssai& essai : DOSSIERS_D_ESSAI) {
        const QString& dossier = essai.dossier;
        SCOPED_TRACE(dossier.toStdString());
        const auto inclut = [&essai](const char* module) {
            return QStringLiteral("#include \"%1/%2.h\"\n").arg(essai.nom, QLatin1String(module));
        };
        // A hub that includes its screens, two of which include it back (one from its header, one
        // from its source), a third that does not, and a file of another folder of the same name.
        const Fichiers fautif = {
            {QStringLiteral("moyeu.h"), QStringLiteral("#pragma once\n#include \"ui/kit/ecran.h\"\n")},
            {QStringLiteral("moyeu.cpp"),
             inclut("moyeu") + inclut("cuisine") + inclut("salon") + QStringLiteral("  #  ") + inclut("cave").mid(1)},
            {QStringLiteral("cuisine.h"), QStringLiteral("#pragma once\n") + inclut("moyeu")},
            {QStringLiteral("salon.h"), QStringLiteral("#pragma once\n")},
            {QStringLiteral("salon.cpp"), inclut("salon") + inclut("moyeu")},
            {QStringLiteral("cave.h"), QStringLiteral("#pragma once\n#include \"%1/moyeu.h\"\n// ").arg(essai.voisin) +
                                           inclut("moyeu").chopped(1) + QStringLiteral(" is not an include\n")},
        };
        EXPECT_EQ(allers_retours(dossier, fautif),
                  (QStringList{QStringLiteral("cuisine <-> moyeu"), QStringLiteral("moyeu <-> salon")}));

        // The same hub once its screens are made by a registry none of them includes.
        Fichiers range = fautif;
        range[QStringLiteral("moyeu.cpp")] = inclut("moyeu");
        range[QStringLiteral("registre.cpp")] = inclut("registre") + inclut("cuisine") + inclut("salon");
        range[QStringLiteral("registre.h")] = QStringLiteral("#pragma once\n");
        EXPECT_EQ(allers_retours(dossier, range), QStringList());
    }
}

TEST(AllerRetour, aucun_module_de_ces_dossiers_n_est_inclus_par_ce_qu_il_inclut) {
    for (const auto& [dossier, modules] : DOSSIERS) {
        const Fichiers fichiers = lire_le_dossier(dossier);
        ASSERT_GT(fichiers.size(), 4) << dossier.toStdString();
        for (const QString& m : modules) ASSERT_TRUE(fichiers.contains(m + QStringLiteral(".h"))) << m.toStdString();
        QStringList fautes;
        for (const QString& faute : allers_retours(dossier, fichiers)) {
            const QStringList deux = faute.split(QStringLiteral(" <-> "));
            if (modules.isEmpty() || modules.contains(deux.front()) || modules.contains(deux.back())) fautes << faute;
        }
        EXPECT_EQ(fautes, QStringList()) << dossier.toStdString();
    }
}

}  // namespace
