// CTest label: documentation
// The documents as a reader finds them: a short README, every relative link of README.md and of
// doc/ leading to a file, and every picture a document shows there on disk and written by a test.
#include "documents.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using essai::documentation::Lien;

namespace {

using namespace essai::documentation;

// The pictures of doc/ (their file names).
QStringList images_du_dossier() {
    return QDir(soutien::sources() + QStringLiteral("/doc")).entryList({QStringLiteral("*.png")}, QDir::Files);
}

}  // namespace

TEST(Documents, LeReadmeResteCourtEtMeneAuxAutresDocuments) {
    const QString readme = lire(QStringLiteral("README.md"));
    ASSERT_FALSE(readme.isEmpty());
    const qsizetype lignes = readme.count(QLatin1Char('\n'));
    EXPECT_LT(lignes, 200) << "README.md has " << lignes << " lines";
    EXPECT_GT(lignes, 40) << "README.md lost its content";
    QSet<QString> cibles;
    for (const Lien& l : liens(QStringLiteral("README.md"))) cibles.insert(l.cible);
    for (const char* attendu : {"doc/utilisation/index.md", "doc/instance.md", "doc/developpement.md"})
        EXPECT_TRUE(cibles.contains(QString::fromUtf8(attendu))) << "README.md does not link " << attendu;
    // The two commands, as they are.
    EXPECT_TRUE(readme.contains(QStringLiteral("bash outils/demarrer.sh")));
    EXPECT_TRUE(readme.contains(QStringLiteral("bash outils/tester.sh")));
}

TEST(Documents, ChaqueLienRelatifMeneAUnFichier) {
    const QStringList tous = documents();
    ASSERT_GT(tous.size(), 10) << "README.md and the pages of doc/";
    EXPECT_TRUE(tous.contains(QStringLiteral("doc/utilisation/index.md")));
    int relatifs = 0;
    for (const QString& document : tous) {
        for (const Lien& l : liens(document)) {
            if (l.externe) continue;
            ++relatifs;
            const QString chemin = resoudre(document, l.cible);
            EXPECT_TRUE(QFileInfo(chemin).isFile())
                << document.toStdString() << ":" << l.ligne << ": « " << l.cible.toStdString()
                << " » leads to no file (" << chemin.toStdString() << ")";
        }
    }
    EXPECT_GT(relatifs, 50);
}

TEST(Documents, ChaqueImageMontreeExisteEtUnTestLEcrit) {
    const QString essais = sources_des_essais();
    ASSERT_FALSE(essais.isEmpty());
    // Every line of the documents, for the recipes that name a picture.
    QStringList lignes_des_documents;
    for (const QString& document : documents()) lignes_des_documents += lire(document).split(QLatin1Char('\n'));
    static const QRegularExpression recette(QStringLiteral("(MIREVO_CAPTURE_[A-Z_]+)=\\S*/([^/\\s]+\\.png)"));

    QSet<QString> montrees;
    for (const QString& document : documents()) {
        for (const Lien& l : liens(document)) {
            if (!l.image || l.externe) continue;
            const QString chemin = resoudre(document, l.cible);
            const QString nom = QFileInfo(chemin).fileName();
            montrees.insert(nom);
            EXPECT_TRUE(QFileInfo(chemin).isFile())
                << document.toStdString() << ":" << l.ligne << ": no picture " << l.cible.toStdString();
            // Written by a test: its name is in a test's source, or a recipe of the documents
            // writes it through a MIREVO_CAPTURE_ variable that a test reads.
            bool ecrite = essais.contains(nom);
            QStringList variables;
            for (const QString& ligne : lignes_des_documents) {
                auto it = recette.globalMatch(ligne);
                while (it.hasNext()) {
                    const auto m = it.next();
                    if (m.captured(2) != nom) continue;
                    variables << m.captured(1);
                    if (essais.contains(QLatin1Char('"') + m.captured(1) + QLatin1Char('"'))) ecrite = true;
                }
            }
            EXPECT_TRUE(ecrite) << document.toStdString() << ": no test writes " << nom.toStdString()
                                << " (recipes: " << variables.join(QStringLiteral(", ")).toStdString() << ")";
        }
    }
    // And each picture of doc/ is shown by a document.
    const QStringList dossier = images_du_dossier();
    EXPECT_GT(dossier.size(), 20);
    for (const QString& image : dossier)
        EXPECT_TRUE(montrees.contains(image)) << "doc/" << image.toStdString() << " is shown by no document";
}

TEST(Documents, LaLectureDesLiensSuitLaSyntaxe) {
    // The reader of the checks above, on a text of its own: links and pictures, titles, anchors,
    // external addresses and code left aside.
    const QList<Lien> l = liens_du_texte(QStringLiteral("Voir [le guide](doc/guide.md#partie) et "
                                                        "![une image](../image.png \"titre\").\n"
                                                        "`[pas un lien](code.md)` puis [web](https://x.org) "
                                                        "et [ici](#ancre).\n"
                                                        "    [dans un bloc](bloc.md)\n"));
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].cible, QStringLiteral("doc/guide.md"));
    EXPECT_FALSE(l[0].image);
    EXPECT_EQ(l[1].cible, QStringLiteral("../image.png"));
    EXPECT_TRUE(l[1].image);
    EXPECT_EQ(l[1].ligne, 1);
    EXPECT_TRUE(l[2].externe);
    EXPECT_TRUE(l[3].externe);  // an anchor of the same page
    EXPECT_EQ(l[3].ligne, 2);
    EXPECT_EQ(resoudre(QStringLiteral("doc/utilisation/notes.md"), QStringLiteral("../paie.png")),
              soutien::sources() + QStringLiteral("/doc/paie.png"));
}
