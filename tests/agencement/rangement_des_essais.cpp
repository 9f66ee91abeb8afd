// CTest label: agencement_fin
// The tests are filed by the module they test: each folder of a layer of tests (noyau, api, ui,
// instance) bears the name of a folder of the workstation's sources or of the demo instance, not
// the name of the work that brought its tests. The work is said by the label each test file names
// on its first line ("// CTest label: x"), which CTest runs with `-L x`.
// That a test in a module's folder does test that module, by what it includes, is checked by
// rangement_par_module.cpp.
#include "soutien/soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList couches = {QStringLiteral("noyau"), QStringLiteral("api"), QStringLiteral("ui"),
                             QStringLiteral("instance")};

// The names of the folders of `racine`/src and `racine`/instance, at any depth, and "instance".
QSet<QString> modules(const QString& racine) {
    QSet<QString> noms{QStringLiteral("instance")};
    for (const QString& dossier : {QStringLiteral("src"), QStringLiteral("instance")}) {
        QDirIterator it(racine + u'/' + dossier, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) noms.insert(QFileInfo(it.next()).fileName());
    }
    return noms;
}

// What is misfiled under `racine`/tests, each "lieu : ce qui ne va pas", sorted: a folder of a layer
// named after no module, a folder within it, a test file that does not name its label.
QStringList fautes_de_rangement(const QString& racine) {
    static const QRegularExpression entete(QStringLiteral(R"(^// CTest label: [a-z0-9_]+\n)"));
    const QSet<QString> noms = modules(racine);
    QStringList fautes;
    auto lire_l_entete = [&](const QString& chemin) {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly) || !entete.match(QString::fromUtf8(f.readLine())).hasMatch())
            fautes << QStringLiteral("%1 : sa première ligne ne nomme pas son étiquette (// CTest label: …)")
                          .arg(QDir(racine).relativeFilePath(chemin));
    };
    const QStringList sources = {QStringLiteral("*.cpp"), QStringLiteral("*.h")};
    for (const QString& couche : couches) {
        const QDir dossier_couche(racine + QStringLiteral("/tests/") + couche);
        for (const QString& module : dossier_couche.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString lieu = QStringLiteral("tests/%1/%2").arg(couche, module);
            if (!noms.contains(module))
                fautes << QStringLiteral("%1 : ce dossier ne porte le nom d'aucun dossier de src/ ni d'instance/ : ses "
                                         "essais vont dans le dossier du module qu'ils essaient, leur étiquette dit "
                                         "leur lot")
                              .arg(lieu);
            const QDir d(dossier_couche.filePath(module));
            for (const QString& sous : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                fautes << QStringLiteral("%1/%2 : un dossier dans le dossier d'un module, que la construction ne lit "
                                         "pas")
                              .arg(lieu, sous);
            for (const QString& fichier : d.entryList(sources, QDir::Files, QDir::Name))
                lire_l_entete(d.filePath(fichier));
        }
        for (const QString& fichier : dossier_couche.entryList(sources, QDir::Files, QDir::Name))
            fautes << QStringLiteral("tests/%1/%2 : un essai hors du dossier d'un module, que la construction ne lit "
                                     "pas")
                          .arg(couche, fichier);
    }
    const QDir agencement(racine + QStringLiteral("/tests/agencement"));
    for (const QString& fichier : agencement.entryList(sources, QDir::Files, QDir::Name))
        lire_l_entete(agencement.filePath(fichier));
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

TEST(RangementDesEssais, ChaqueDossierPorteLeNomDUnModule) {
    const QStringList fautes = fautes_de_rangement(soutien::sources());
    EXPECT_TRUE(fautes.isEmpty()) << qPrintable(fautes.join(u'\n'));
}

// The check catches what it is for, in a small tree: a folder named after a work, a folder within a
// module's, a test out of any module's folder, files without their label or with it below the
// first line; a module's folder at any depth of src/ or instance/ is a place.
TEST(RangementDesEssais, NommeChaqueFauteDUnArbreFautif) {
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString r = racine.path();
    const QByteArray bien = "// CTest label: notes\n// Essai.\n";
    ecrire(r + QStringLiteral("/src/ui/enseignant/notes.cpp"), "");
    ecrire(r + QStringLiteral("/instance/routes/eleves.cpp"), "");
    ecrire(r + QStringLiteral("/tests/ui/enseignant/notes.cpp"), bien);
    ecrire(r + QStringLiteral("/tests/ui/ui/vide.h"), bien);
    ecrire(r + QStringLiteral("/tests/instance/routes/eleves.cpp"), bien);
    ecrire(r + QStringLiteral("/tests/instance/instance/demarrage.cpp"), bien);
    ecrire(r + QStringLiteral("/tests/ui/rien_perdu/fermeture.cpp"), bien);
    ecrire(r + QStringLiteral("/tests/ui/enseignant/sans_etiquette.cpp"), "// Essai.\n");
    ecrire(r + QStringLiteral("/tests/ui/enseignant/plus_bas.h"), "// Essai.\n// CTest label: notes\n");
    ecrire(r + QStringLiteral("/tests/ui/enseignant/lot/cas.cpp"), bien);
    ecrire(r + QStringLiteral("/tests/api/seul.cpp"), bien);
    ecrire(r + QStringLiteral("/tests/agencement/controle.cpp"), "// Contrôle.\n");
    ecrire(r + QStringLiteral("/tests/agencement/couches.cmake"), "");
    const QStringList attendues = {
        QStringLiteral("tests/agencement/controle.cpp : sa première ligne ne nomme pas son étiquette (// CTest "
                       "label: …)"),
        QStringLiteral("tests/api/seul.cpp : un essai hors du dossier d'un module, que la construction ne lit pas"),
        QStringLiteral("tests/ui/enseignant/lot : un dossier dans le dossier d'un module, que la construction ne "
                       "lit pas"),
        QStringLiteral("tests/ui/enseignant/plus_bas.h : sa première ligne ne nomme pas son étiquette (// CTest "
                       "label: …)"),
        QStringLiteral("tests/ui/enseignant/sans_etiquette.cpp : sa première ligne ne nomme pas son étiquette (// "
                       "CTest label: …)"),
        QStringLiteral("tests/ui/rien_perdu : ce dossier ne porte le nom d'aucun dossier de src/ ni d'instance/ : "
                       "ses essais vont dans le dossier du module qu'ils essaient, leur étiquette dit leur lot"),
    };
    EXPECT_EQ(fautes_de_rangement(r).join(u'\n').toStdString(), attendues.join(u'\n').toStdString());
}
