// CTest label: maison_en_ordre
// Which test writes each picture of the README and the manual, as the manual's recipes say it:
// each picture shown has a recipe line that names it, the variable its test reads and the test
// program (or label) that runs it; a test file of that program reads the variable, and the suite
// the recipe filters on is declared there. Each link to another document's heading leads to a
// heading of that document.
#include "documents.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace essai::documentation;

// A test source: its label (from its first line) and its text.
struct Source {
    QString chemin;
    QString couche;  // noyau, api, ui, instance
    QString etiquette;
    QString texte;
};

QList<Source> sources_des_tests() {
    static const QRegularExpression entete(QStringLiteral("^// CTest label: ([a-z0-9_]+)\n"));
    QList<Source> toutes;
    const QDir racine(soutien::sources());
    QDirIterator it(racine.filePath(QStringLiteral("tests")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = racine.relativeFilePath(it.next());
        Source s{chemin, chemin.section(QLatin1Char('/'), 1, 1), QString(), lire(chemin)};
        const auto m = entete.match(s.texte);
        if (!m.hasMatch()) continue;
        s.etiquette = m.captured(1);
        // The layout checks of tests/agencement are built into the core's programs.
        if (s.couche == QStringLiteral("agencement")) s.couche = QStringLiteral("noyau");
        toutes << s;
    }
    return toutes;
}

// A recipe of the manual: one line `- \`a.png\` …: \`… MIREVO_CAPTURE_X=… test_ui_y --gtest_filter='S.*'\``.
struct Recette {
    QString document;
    int ligne = 0;
    QStringList images;     // the names in backticks before the command
    QStringList variables;  // MIREVO_CAPTURE_…
    QString couche;         // of the program named (ui when only a label is)
    QString etiquette;
    QString suite;  // of --gtest_filter, empty when none or a wildcard
};

QList<Recette> recettes() {
    static const QRegularExpression variable(QStringLiteral("(MIREVO_CAPTURE_[A-Z_]+)="));
    static const QRegularExpression programme(QStringLiteral("tests/test_(noyau|api|ui|instance)_([a-z0-9_]+)"));
    static const QRegularExpression label(QStringLiteral("ctest -L ([a-z0-9_]+)"));
    static const QRegularExpression filtre(QStringLiteral("--gtest_filter='([A-Za-z0-9_]+)\\."));
    static const QRegularExpression image(QStringLiteral("`([A-Za-z0-9_.-]+\\.png)`"));
    QList<Recette> toutes;
    for (const QString& document : documents()) {
        const QStringList lignes = lire(document).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            const QString& l = lignes[i];
            if (!l.startsWith(QStringLiteral("- `")) || !l.contains(QStringLiteral("MIREVO_CAPTURE_"))) continue;
            Recette r;
            r.document = document;
            r.ligne = static_cast<int>(i + 1);
            // The pictures are named before the first command, which starts at the first variable
            // or program (a name in backticks after it is a path of the command).
            const qsizetype commande = l.indexOf(QStringLiteral("MIREVO_CAPTURE_"));
            const qsizetype xvfb = l.indexOf(QStringLiteral("xvfb-run"));
            const qsizetype serveur = l.indexOf(QStringLiteral("Xvfb "));
            qsizetype debut = commande;
            for (qsizetype autre : {xvfb, serveur})
                if (autre >= 0 && autre < debut) debut = autre;
            auto it = image.globalMatch(l.left(debut));
            while (it.hasNext()) r.images << it.next().captured(1);
            auto iv = variable.globalMatch(l);
            while (iv.hasNext()) r.variables << iv.next().captured(1);
            if (const auto m = programme.match(l); m.hasMatch()) {
                r.couche = m.captured(1);
                r.etiquette = m.captured(2);
            } else if (const auto ml = label.match(l); ml.hasMatch()) {
                r.couche = QStringLiteral("ui");
                r.etiquette = ml.captured(1);
            }
            if (const auto mf = filtre.match(l); mf.hasMatch()) r.suite = mf.captured(1);
            toutes << r;
        }
    }
    return toutes;
}

// The anchor a Markdown heading gets: lower case, spaces as hyphens, punctuation left out.
QString ancre(const QString& titre) {
    QString a;
    for (const QChar c : titre.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            a += c;
        else if (c == QLatin1Char(' '))
            a += QLatin1Char('-');
    }
    return a;
}

QSet<QString> ancres_du_document(const QString& absolu) {
    QFile f(absolu);
    QSet<QString> ancres;
    if (!f.open(QIODevice::ReadOnly)) return ancres;
    bool dans_un_bloc = false;
    for (const QString& ligne : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (ligne.trimmed().startsWith(QStringLiteral("```"))) dans_un_bloc = !dans_un_bloc;
        if (dans_un_bloc || !ligne.startsWith(QLatin1Char('#'))) continue;
        ancres.insert(ancre(ligne.section(QLatin1Char(' '), 1)));
    }
    return ancres;
}

}  // namespace

TEST(RecettesDesImages, ChaqueImageMontreeALaRecetteDuTestQuiLEcrit) {
    const QList<Source> tests = sources_des_tests();
    ASSERT_GT(tests.size(), 100);
    const QList<Recette> toutes = recettes();
    ASSERT_GT(toutes.size(), 20);

    QHash<QString, Recette> recette_de;
    for (const Recette& r : toutes) {
        SCOPED_TRACE(r.document.toStdString() + ":" + std::to_string(r.ligne));
        EXPECT_FALSE(r.images.isEmpty()) << "a recipe names no picture";
        EXPECT_FALSE(r.etiquette.isEmpty()) << "a recipe names no test program";
        for (const QString& image : r.images) {
            EXPECT_FALSE(recette_de.contains(image)) << image.toStdString() << " has two recipes";
            recette_de.insert(image, r);
        }
        // A test of that program reads one of the recipe's variables, and declares its suite.
        bool lue = false;
        bool suite = r.suite.isEmpty();
        for (const Source& s : tests) {
            if (s.couche != r.couche || s.etiquette != r.etiquette) continue;
            for (const QString& v : r.variables)
                if (s.texte.contains(QLatin1Char('"') + v + QLatin1Char('"'))) lue = true;
            for (const char* macro : {"TEST(", "TEST_F(", "TEST_P("})
                if (s.texte.contains(QLatin1String(macro) + r.suite + QLatin1Char(','))) suite = true;
        }
        EXPECT_TRUE(lue) << "no test of test_" << r.couche.toStdString() << "_" << r.etiquette.toStdString()
                         << " reads " << r.variables.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(suite) << "test_" << r.couche.toStdString() << "_" << r.etiquette.toStdString()
                           << " declares no suite " << r.suite.toStdString();
    }

    // Every picture the README or the manual shows has its recipe, and every recipe's picture is
    // shown.
    QSet<QString> montrees;
    for (const QString& document : documents()) {
        if (document != QStringLiteral("README.md") && !document.startsWith(QStringLiteral("doc/utilisation/")))
            continue;
        for (const Lien& l : liens(document)) {
            if (!l.image || l.externe) continue;
            const QString nom = QFileInfo(resoudre(document, l.cible)).fileName();
            montrees.insert(nom);
            EXPECT_TRUE(recette_de.contains(nom)) << document.toStdString() << ":" << l.ligne
                                                  << ": no recipe says which test writes " << nom.toStdString();
        }
    }
    EXPECT_GT(montrees.size(), 20);
    for (auto it = recette_de.cbegin(); it != recette_de.cend(); ++it)
        EXPECT_TRUE(montrees.contains(it.key())) << it.value().document.toStdString() << ":" << it.value().ligne << ": "
                                                 << it.key().toStdString() << " has a recipe but no document shows it";
}

TEST(RecettesDesImages, ChaqueLienVersUnTitreMeneAUnTitreDuDocument) {
    static const QRegularExpression lien(QStringLiteral("\\]\\(([^)\\s#]*)#([^)\\s]+)\\)"));
    static const QRegularExpression code(QStringLiteral("`[^`]*`"));
    int ancres = 0;
    for (const QString& document : documents()) {
        const QStringList lignes = lire(document).split(QLatin1Char('\n'));
        bool dans_un_bloc = false;
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            QString ligne = lignes[i];
            if (ligne.trimmed().startsWith(QStringLiteral("```"))) dans_un_bloc = !dans_un_bloc;
            if (dans_un_bloc || ligne.startsWith(QStringLiteral("    "))) continue;
            ligne.replace(code, QString());
            auto it = lien.globalMatch(ligne);
            while (it.hasNext()) {
                const auto m = it.next();
                if (m.captured(1).contains(QLatin1Char(':'))) continue;  // another site
                const QString cible = m.captured(1).isEmpty() ? soutien::sources() + QLatin1Char('/') + document
                                                              : resoudre(document, m.captured(1));
                ++ancres;
                EXPECT_TRUE(ancres_du_document(cible).contains(m.captured(2)))
                    << document.toStdString() << ":" << (i + 1) << ": no heading « #" << m.captured(2).toStdString()
                    << " » in " << cible.toStdString();
            }
        }
    }
    EXPECT_GT(ancres, 5);
}

TEST(RecettesDesImages, LAncreDUnTitreSuitLaSyntaxe) {
    EXPECT_EQ(ancre(QStringLiteral("Which accounts see which office screens (demo instance)")),
              QStringLiteral("which-accounts-see-which-office-screens-demo-instance"));
    EXPECT_EQ(ancre(QStringLiteral("Speed figures: how they are measured")),
              QStringLiteral("speed-figures-how-they-are-measured"));
    EXPECT_EQ(ancre(QStringLiteral("The demo instance at 20,000 pupils")),
              QStringLiteral("the-demo-instance-at-20000-pupils"));
    EXPECT_EQ(ancre(QStringLiteral("Élèves et « familles »")), QStringLiteral("élèves-et--familles-"));
}
