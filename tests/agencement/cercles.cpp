// CTest label: agencement_fin
// No class reaches into the private members of a class of another file: a header declares
// `friend class X` (or `friend struct X`) only for a class it defines itself, so that two modules
// talk through what each makes public. The tests' one door (`essai::Acces<…>`) is the exception
// the conventions already name. A friendship inside one header is one module's own business:
// the statement and its connection (`stockage/base.h`), a screen and the widget it alone drives
// (`ui/enseignant/notes.h`, `ui/ressource/ressource.h`).
#include "soutien/soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "line N: friend class X" for each friend class or struct of `texte` that the text does not
// define itself (`class X … {` or `struct X … {`, nested or not); the tests' accessor excepted.
QStringList amities_d_ailleurs(const QString& texte) {
    static const QRegularExpression amitie(
        QStringLiteral(R"(^\s*friend\s+(?:class|struct)\s+((?:::)?[A-Za-z_][\w:]*(?:<[^;]*>)?)\s*;)"));
    static const QRegularExpression definition(
        QStringLiteral(R"((?:^|[\s;{}<,])(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)(?=[^;{()]*\{))"));
    QSet<QString> definies;
    for (auto it = definition.globalMatch(texte); it.hasNext();) definies.insert(it.next().captured(1));
    QStringList fautes;
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (int i = 0; i < lignes.size(); ++i) {
        if (lignes[i].trimmed().startsWith(QLatin1String("//"))) continue;
        const QRegularExpressionMatch m = amitie.match(lignes[i]);
        if (!m.hasMatch()) continue;
        const QString nom = m.captured(1);
        if (nom.startsWith(QLatin1String("essai::Acces<"))) continue;
        // A qualified name is another namespace's class: never defined here.
        if (!nom.contains(QLatin1String("::")) && definies.contains(nom)) continue;
        fautes << QStringLiteral("ligne %1 : friend de %2").arg(i + 1).arg(nom);
    }
    return fautes;
}

QStringList entetes(const QString& dossier) {
    QStringList tous;
    const QString racine = soutien::sources();
    QDirIterator it(racine + QLatin1Char('/') + dossier, {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) tous << QDir(racine).relativeFilePath(it.next());
    tous.sort();
    return tous;
}

TEST(Cercles, la_lecture_refuse_une_amitie_vers_une_classe_d_un_autre_fichier) {
    const QString entete = QStringLiteral("class Fenetre;\n"
                                          "namespace fenetre {\n"
                                          "class Session : public QObject {\n"
                                          "    friend class Fenetre;\n"
                                          "    friend struct essai::Acces<Session>;\n"
                                          "    friend class ::Autre;\n"
                                          "};\n"
                                          "template <class T> class Jeton : public Base<T> {\n"
                                          "    friend class Session;\n"
                                          "};\n"
                                          "}\n");
    EXPECT_EQ(amities_d_ailleurs(entete), (QStringList{QStringLiteral("ligne 4 : friend de Fenetre"),
                                                       QStringLiteral("ligne 6 : friend de ::Autre")}));
}

TEST(Cercles, aucune_entete_ne_se_lie_d_amitie_avec_la_classe_d_un_autre_fichier) {
    QStringList fautes;
    int lues = 0;
    for (const QString& dossier : {QStringLiteral("src"), QStringLiteral("instance")})
        for (const QString& relatif : entetes(dossier)) {
            QFile f(soutien::sources() + QLatin1Char('/') + relatif);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relatif.toStdString();
            ++lues;
            for (const QString& faute : amities_d_ailleurs(QString::fromUtf8(f.readAll())))
                fautes << relatif + QStringLiteral(", ") + faute;
        }
    EXPECT_GT(lues, 100) << "les en-têtes de src/ n'ont pas été trouvés";
    EXPECT_TRUE(fautes.isEmpty()) << "Ces en-têtes ouvrent leurs membres privés à une classe d'un autre fichier "
                                     "(qu'elles passent par ses membres publics) :\n"
                                  << fautes.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
