// CTest label: agencement_suite
// The house's conventions that the compiler does not check: the tree is formatted as
// .clang-format says; the demo instance stands below every widget; the workspace reaches what it
// shows through typed members, never by a method's name at run time; a screen keeps its
// handlers and its state (`_x`) private, the tests reaching them through its declared accessor.
#include "soutien/soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString racine() { return soutien::sources(); }

// The files of the tree under `dossier` (relative to the root) with one of the extensions, sorted.
QStringList fichiers(const QString& dossier,
                     const QStringList& motifs = {QStringLiteral("*.h"), QStringLiteral("*.cpp")}) {
    return soutien::fichiers_des_sources(dossier, motifs);
}

QString lire(const QString& relatif) { return soutien::lire_source(relatif); }

// A comment or a string taken out of a line would be better; a line that opens with // is enough
// for the checks below, which look for code.
bool commentaire(const QString& ligne) { return ligne.trimmed().startsWith(QLatin1String("//")); }

// The public members named `_x` of the classes of one header: "Classe::_membre" each. Brace depth
// is followed line by line; a class opens where `class X … {` or `struct X … {` stands, and its
// access starts private (class) or public (struct).
QStringList membres_publics_souligne(const QString& texte) {
    struct Portee {
        bool classe;
        QString nom;
        QString acces;
        int profondeur;
    };
    static const QRegularExpression ouverture(
        QStringLiteral(R"(^\s*(?:template\s*<[^>]*>\s*)?(class|struct)\s+(\w+)[^;()]*\{)"));
    static const QRegularExpression acces(QStringLiteral(R"(^\s*(public|protected|private)\s*(?:Q_SLOTS\s*)?:)"));
    static const QRegularExpression signaux(QStringLiteral(R"(^\s*Q_SIGNALS\s*:)"));
    static const QRegularExpression membre(QStringLiteral(R"(^[^=(]*?[\s*&](_[a-z]\w*)\s*(?:\(|;|=|\{|\[))"));
    std::vector<Portee> portees;
    QStringList trouves;
    int profondeur = 0;
    for (const QString& ligne : texte.split(QLatin1Char('\n'))) {
        if (!commentaire(ligne)) {
            const auto o = ouverture.match(ligne);
            if (o.hasMatch()) {
                const bool classe = o.captured(1) == QLatin1String("class");
                portees.push_back(
                    {classe, o.captured(2), classe ? QStringLiteral("private") : QStringLiteral("public"), profondeur});
            } else if (!portees.empty() && profondeur == portees.back().profondeur + 1) {
                if (const auto a = acces.match(ligne); a.hasMatch())
                    portees.back().acces = a.captured(1);
                else if (signaux.match(ligne).hasMatch())
                    portees.back().acces = QStringLiteral("signals");
                else if (portees.back().acces == QLatin1String("public"))
                    if (const auto m = membre.match(ligne); m.hasMatch())
                        trouves << portees.back().nom + QStringLiteral("::") + m.captured(1);
            }
        }
        const QString code = commentaire(ligne) ? QString() : ligne.section(QStringLiteral("//"), 0, 0);
        profondeur += code.count(QLatin1Char('{')) - code.count(QLatin1Char('}'));
        while (!portees.empty() && profondeur <= portees.back().profondeur) portees.pop_back();
    }
    return trouves;
}

}  // namespace

TEST(Conventions, le_format_de_clang_format_tient_sur_tout_l_arbre) {
    const QString programme = QStandardPaths::findExecutable(QStringLiteral("clang-format"));
    ASSERT_FALSE(programme.isEmpty()) << "clang-format manque (outils/installer.sh l'installe).";
    QStringList liste;
    for (const QString& dossier :
         {QStringLiteral("src"), QStringLiteral("instance"), QStringLiteral("tests"), QStringLiteral("bench")})
        for (const QString& f : fichiers(dossier)) {
            // The tree the layer check must refuse is kept as written; the table of HTML entities
            // is written by outils/entites_html.py.
            if (f.startsWith(QLatin1String("tests/agencement/fautif/")) ||
                f == QLatin1String("src/regles/modeles/import_modele_entites.cpp"))
                continue;
            liste << f;
        }
    ASSERT_GT(liste.size(), 900);
    QStringList fautes;
    for (qsizetype debut = 0; debut < liste.size(); debut += 100) {
        QProcess p;
        p.setWorkingDirectory(racine());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programme,
                QStringList{QStringLiteral("--dry-run"), QStringLiteral("--Werror")} + liste.mid(debut, 100));
        ASSERT_TRUE(p.waitForFinished(120000));
        if (p.exitCode() != 0) {
            static const QRegularExpression erreur(QStringLiteral(R"(^([^:\s]+):(\d+):\d+: error)"),
                                                   QRegularExpression::MultilineOption);
            auto it = erreur.globalMatch(QString::fromUtf8(p.readAll()));
            while (it.hasNext()) {
                const auto m = it.next();
                const QString ou = m.captured(1) + QLatin1Char(':') + m.captured(2);
                if (!fautes.contains(ou)) fautes << ou;
            }
            if (fautes.isEmpty()) fautes << QStringLiteral("clang-format a échoué sur le lot %1").arg(debut);
        }
    }
    EXPECT_TRUE(fautes.isEmpty()) << "Lignes à passer à clang-format -i : "
                                  << fautes.mid(0, 40).join(u' ').toStdString();
}

TEST(Conventions, l_instance_de_demonstration_n_inclut_aucun_widget) {
    static const QRegularExpression inclusion(QStringLiteral(R"(^\s*#\s*include\s*["<](ui/|Qt?Widgets|QtWidgets/))"));
    QStringList fautes;
    const QStringList liste = fichiers(QStringLiteral("instance"));
    ASSERT_FALSE(liste.isEmpty());
    for (const QString& f : liste) {
        int numero = 0;
        for (const QString& ligne : lire(f).split(QLatin1Char('\n'))) {
            ++numero;
            if (inclusion.match(ligne).hasMatch()) fautes << f + QLatin1Char(':') + QString::number(numero);
        }
    }
    EXPECT_TRUE(fautes.isEmpty()) << fautes.join(u' ').toStdString();
}

TEST(Conventions, aucune_methode_n_est_cherchee_par_son_nom_dans_les_ecrans) {
    // A name looked up at run time breaks on a rename without a word from the compiler. A lambda
    // or a member pointer given to invokeMethod is typed, and stays allowed.
    static const QRegularExpression par_nom(
        QStringLiteral(R"(indexOfMethod\s*\(|invokeMethod\s*\([^,]+,\s*("|QByteArray|methode|nom)|Q_INVOKABLE)"));
    QStringList fautes;
    for (const QString& f : fichiers(QStringLiteral("src/ui"))) {
        int numero = 0;
        for (const QString& ligne : lire(f).split(QLatin1Char('\n'))) {
            ++numero;
            if (!commentaire(ligne) && par_nom.match(ligne).hasMatch())
                fautes << f + QLatin1Char(':') + QString::number(numero);
        }
    }
    EXPECT_TRUE(fautes.isEmpty()) << fautes.join(u' ').toStdString();
}

TEST(Conventions, la_lecture_des_membres_publics_souligne_se_trompe_pas) {
    // The reader of class bodies on a small header: what is public, private, protected, nested.
    const QString entete = QStringLiteral("class A : public QWidget {\n"
                                          "    Q_OBJECT\n"
                                          "public:\n"
                                          "    A();\n"
                                          "    void ouvert();\n"
                                          "    void _visible();\n"
                                          "    QTimer* _minuteur;\n"
                                          "    bool _drapeau = false;\n"
                                          "    // void _commente();\n"
                                          "    void corps() { if (x) { _interne(); } }\n"
                                          "    struct Imbrique {\n"
                                          "        int _champ;\n"
                                          "    private:\n"
                                          "        int _cache;\n"
                                          "    };\n"
                                          "Q_SIGNALS:\n"
                                          "    void _signal();\n"
                                          "protected:\n"
                                          "    void _protege();\n"
                                          "private:\n"
                                          "    void _prive();\n"
                                          "public:\n"
                                          "    int _encore;\n"
                                          "};\n"
                                          "struct B {\n"
                                          "    int _public_de_struct;\n"
                                          "};\n"
                                          "class C {\n"
                                          "    void _prive_par_defaut();\n"
                                          "};\n");
    EXPECT_EQ(membres_publics_souligne(entete),
              (QStringList{QStringLiteral("A::_visible"), QStringLiteral("A::_minuteur"), QStringLiteral("A::_drapeau"),
                           QStringLiteral("Imbrique::_champ"), QStringLiteral("A::_encore"),
                           QStringLiteral("B::_public_de_struct")}));
}

TEST(Conventions, aucun_ecran_ne_montre_un_membre_souligne) {
    QStringList fautes;
    const QStringList liste = fichiers(QStringLiteral("src/ui"), {QStringLiteral("*.h")});
    ASSERT_GT(liste.size(), 50);
    for (const QString& f : liste)
        for (const QString& m : membres_publics_souligne(lire(f))) fautes << f + QStringLiteral(" ") + m;
    EXPECT_TRUE(fautes.isEmpty()) << fautes.size() << " membres publics en _x (privés, lus par essai::Acces) : "
                                  << fautes.join(QStringLiteral(", ")).toStdString();
}
