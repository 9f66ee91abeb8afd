// CTest label: agencement_fin
// Nothing of the widget layer is found by its name at run time: no signal or slot by its
// signature (a renamed signal would silently connect nothing), no child by its object name, no
// property read back to find what a widget stands for. The screens' seams are typed: a member
// pointer, a virtual of the base, a typed field. The property names the code still reads are
// listed below, each with its reason.
#include "soutien/soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

QStringList fichiers_de_l_interface() { return soutien::fichiers_des_sources(QStringLiteral("src/ui")); }

QString lire(const QString& relatif) { return soutien::lire_source(relatif); }

// The text with its comments blanked (line breaks kept, so that offsets keep their place), and
// with the insides of its strings and characters blanked too when `chaines`: the calls are looked
// for in the second, their arguments read in the first.
QString blanchi(const QString& texte, bool chaines) {
    QString sortie = texte;
    const qsizetype n = texte.size();
    qsizetype i = 0;
    auto blanchir = [&](qsizetype de, qsizetype a) {
        for (qsizetype k = de; k < a && k < n; ++k)
            if (sortie[k] != QLatin1Char('\n')) sortie[k] = QLatin1Char(' ');
    };
    while (i < n) {
        const QChar c = texte[i];
        const QChar suivant = i + 1 < n ? texte[i + 1] : QChar();
        if (c == QLatin1Char('/') && suivant == QLatin1Char('/')) {
            qsizetype fin = texte.indexOf(QLatin1Char('\n'), i);
            if (fin < 0) fin = n;
            blanchir(i, fin);
            i = fin;
        } else if (c == QLatin1Char('/') && suivant == QLatin1Char('*')) {
            qsizetype fin = texte.indexOf(QStringLiteral("*/"), i + 2);
            fin = fin < 0 ? n : fin + 2;
            blanchir(i, fin);
            i = fin;
        } else if (c == QLatin1Char('R') && suivant == QLatin1Char('"') &&
                   (i == 0 || !(texte[i - 1].isLetterOrNumber() || texte[i - 1] == QLatin1Char('_')))) {
            const qsizetype ouvrante = texte.indexOf(QLatin1Char('('), i + 2);
            if (ouvrante < 0) break;
            const QString fermeture = QLatin1Char(')') + texte.mid(i + 2, ouvrante - i - 2) + QLatin1Char('"');
            const qsizetype fin = texte.indexOf(fermeture, ouvrante);
            const qsizetype apres = fin < 0 ? n : fin + fermeture.size();
            if (chaines) blanchir(ouvrante + 1, apres - fermeture.size());
            i = apres;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype k = i + 1;
            while (k < n && texte[k] != c && texte[k] != QLatin1Char('\n')) k += texte[k] == QLatin1Char('\\') ? 2 : 1;
            if (chaines) blanchir(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return sortie;
}

// The arguments of the call whose opening parenthesis is at `ouvrante`, split at the commas of
// its own level, each trimmed.
QStringList arguments(const QString& texte, qsizetype ouvrante) {
    QStringList liste;
    int profondeur = 0;
    QString courant;
    for (qsizetype k = ouvrante; k < texte.size(); ++k) {
        const QChar c = texte[k];
        if (c == QLatin1Char('"')) {
            const qsizetype debut = k;
            ++k;
            while (k < texte.size() && texte[k] != QLatin1Char('"')) k += texte[k] == QLatin1Char('\\') ? 2 : 1;
            if (profondeur >= 1) courant += texte.mid(debut, k - debut + 1);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (profondeur++ == 0) continue;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--profondeur == 0) {
                liste << courant.simplified();
                return liste;
            }
        } else if (c == QLatin1Char(',') && profondeur == 1) {
            liste << courant.simplified();
            courant.clear();
            continue;
        }
        courant += c;
    }
    return liste;
}

// A first argument that names nothing: none, an empty string, options.
bool sans_nom(const QString& argument) {
    return argument.isEmpty() || argument == QLatin1String("QString()") || argument == QLatin1String("QString{}") ||
           argument == QLatin1String("{}") || argument.startsWith(QLatin1String("Qt::"));
}

// A name written as it is: a string literal, or one wrapped in QStringLiteral and its kin.
bool est_un_texte(const QString& argument) {
    static const QRegularExpression texte(
        QStringLiteral(R"(^(u8?|u|L)?"|^(QStringLiteral|QByteArrayLiteral|QLatin1String|QLatin1StringView|)"
                       R"(QString::fromLatin1|QString::fromUtf8|QByteArray)\s*\()"));
    return texte.match(argument).hasMatch();
}

// The name of a property read: the literal's text, or the constant's name without its namespaces.
QString nom_de_propriete(QString argument) {
    static const QRegularExpression enveloppe(QStringLiteral(R"(^(?:QStringLiteral|QByteArrayLiteral)\s*\((.*)\)$)"));
    if (const auto m = enveloppe.match(argument); m.hasMatch()) argument = m.captured(1).trimmed();
    if (argument.startsWith(QLatin1Char('"')) && argument.endsWith(QLatin1Char('"')) && argument.size() >= 2)
        return argument.mid(1, argument.size() - 2);
    return argument.section(QStringLiteral("::"), -1);
}

// The properties the code reads back, and why each stays a property. None of them finds a
// widget: each is a value (or an object of the kit) the kit hangs on an object of a Qt class it
// does not own, or a mark set and read at one place.
const QHash<QString, QString>& proprietes_admises() {
    static const QHash<QString, QString> admises = {
        // The options the kit's table functions keep on any Qt table they are handed.
        {QStringLiteral("PROPRIETE_PASTILLES_SERREES"), QStringLiteral("option de tableau:: posée sur une table Qt")},
        {QStringLiteral("PROPRIETE_ENTETES_SERRABLES"), QStringLiteral("option de tableau:: posée sur une table Qt")},
        {QStringLiteral("PROPRIETE_AJUSTEMENT"), QStringLiteral("option de tableau:: posée sur une table Qt")},
        {QStringLiteral("PROPRIETE_GARDE_SA_PLACE"), QStringLiteral("option de tableau:: posée sur une table Qt")},
        {QStringLiteral("PROPRIETE_REGLE_A_LA_MAIN"), QStringLiteral("option de tableau:: posée sur une table Qt")},
        {QStringLiteral("PROPRIETE_LIGNE_AU_CLAVIER"), QStringLiteral("option de widgets:: posée sur une vue Qt")},
        {QStringLiteral("PROPRIETE_DERNIER_MENU"),
         QStringLiteral("le menu de ligne du kit, accroché à la table Qt qu'il sert")},
        {QStringLiteral("GARDER_LE_CHOIX"), QStringLiteral("option de la table d'un écran de ressource")},
        {QStringLiteral("etire"), QStringLiteral("la colonne étirée d'une table Qt de fiche, pour tableau::ajuster")},
        // The data the chart functions keep on QtCharts objects.
        {QStringLiteral("indice"), QStringLiteral("donnée d'un graphique QtCharts")},
        {QStringLiteral("libelles"), QStringLiteral("donnée d'un axe QtCharts")},
        {QStringLiteral("police"), QStringLiteral("donnée d'un axe QtCharts")},
        {QStringLiteral("abreges"), QStringLiteral("donnée d'un axe QtCharts")},
        {QStringLiteral("couches"), QStringLiteral("donnée d'un axe QtCharts")},
        {QStringLiteral("graduations"), QStringLiteral("donnée d'un axe QtCharts")},
        {QStringLiteral("souple"), QStringLiteral("donnée d'une légende QtCharts")},
        {QStringLiteral("etiquettes"), QStringLiteral("donnée d'une série QtCharts")},
        {QStringLiteral("eteint"), QStringLiteral("état d'un ensemble de barres QtCharts")},
        {QStringLiteral("couleur_origine"), QStringLiteral("couleur d'un ensemble de barres QtCharts")},
        // Marks set and read at one place, on an object of a Qt class.
        {QStringLiteral("_mirevo_bulle"), QStringLiteral("marque du style sur l'étiquette Qt d'une infobulle")},
        {QStringLiteral("_mirevo_fusion"), QStringLiteral("marque du style sur la QApplication")},
        {QStringLiteral("libelle"), QStringLiteral("le libellé d'une QAction de menu")},
        {QStringLiteral("infobulle_nouveau"),
         QStringLiteral("l'infobulle d'origine d'un bouton Qt, remise après un gel")},
        {QStringLiteral("PROPRIETE"), QStringLiteral("le gardien de surimpression:: accroché au bandeau qu'il pose")},
        // State the kit keeps on its own widgets, under the name its style sheet reads too.
        {QStringLiteral("fond_opaque"), QStringLiteral("sélecteur de la feuille de style du bandeau")},
        {QStringLiteral("REMANIE"), QStringLiteral("état du rail, posé et lu dans widgets_cadre.cpp")},
        {QStringLiteral("PLACE_DU_BOUTON"),
         QStringLiteral("largeur du bouton du voile, posée et lue dans occupation.cpp")},
    };
    return admises;
}

bool admise_dans(const QString& nom, const QString&) { return proprietes_admises().contains(nom); }

// Every look-up by name in one file's text: "line: what" each.
QStringList recherches(const QString& fichier, const QString& brut) {
    // The calls are found in `code`, their arguments read in `texte`, at the same offsets.
    const QString texte = blanchi(brut, false);
    const QString code = blanchi(brut, true);
    QList<std::pair<int, QString>> trouvees;
    auto noter = [&](qsizetype position, const QString& quoi) {
        trouvees.append({1 + static_cast<int>(code.left(position).count(u'\n')), quoi});
    };

    static const QRegularExpression signature(
        QStringLiteral(R"(\b(indexOfSignal|indexOfSlot|indexOfMethod|connectSlotsByName)\s*\(|\b(SIGNAL|SLOT)\s*\()"));
    for (auto it = signature.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        noter(m.capturedStart(),
              QStringLiteral("signal ou slot cherché par son nom (") + m.captured().trimmed() + QStringLiteral("…)"));
    }

    static const QRegularExpression invocation(QStringLiteral(R"(\binvokeMethod\s*\()"));
    for (auto it = invocation.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QStringList args = arguments(texte, m.capturedEnd() - 1);
        if (args.size() >= 2 && est_un_texte(args.at(1)))
            noter(m.capturedStart(),
                  QStringLiteral("méthode appelée par son nom (invokeMethod ") + args.at(1) + QStringLiteral(")"));
    }

    static const QRegularExpression enfant(QStringLiteral(R"(\bfindChild(ren)?\s*<)"));
    for (auto it = enfant.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // The call's parenthesis, after the template's argument.
        int profondeur = 1;
        qsizetype k = m.capturedEnd();
        while (k < code.size() && profondeur > 0) {
            if (code[k] == QLatin1Char('<')) ++profondeur;
            if (code[k] == QLatin1Char('>')) --profondeur;
            ++k;
        }
        while (k < code.size() && code[k].isSpace()) ++k;
        if (k >= code.size() || code[k] != QLatin1Char('(')) continue;
        const QStringList args = arguments(texte, k);
        if (!args.isEmpty() && !sans_nom(args.at(0)))
            noter(m.capturedStart(), QStringLiteral("enfant cherché par son nom (") + m.captured().trimmed() +
                                         QStringLiteral("…>(") + args.at(0) + QStringLiteral("))"));
    }

    // A property read back, not written: `property(`, never `setProperty(` nor `Q_PROPERTY(`.
    static const QRegularExpression propriete(QStringLiteral(R"((?<![\w])property\s*\()"));
    for (auto it = propriete.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QStringList args = arguments(texte, m.capturedEnd() - 1);
        if (args.isEmpty() || args.at(0).isEmpty()) continue;
        const QString nom = nom_de_propriete(args.at(0));
        if (!admise_dans(nom, fichier))
            noter(m.capturedStart(), QStringLiteral("propriété relue par son nom (« ") + nom + QStringLiteral(" »)"));
    }
    std::stable_sort(trouvees.begin(), trouvees.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList lignes;
    for (const auto& [ligne, quoi] : trouvees) lignes << QString::number(ligne) + QStringLiteral(": ") + quoi;
    return lignes;
}

}  // namespace

TEST(RecherchesParNom, la_lecture_du_texte_trouve_chaque_recherche_par_nom) {
    // A small text with one of each kind, and what stays allowed beside it.
    const QString texte =
        QStringLiteral("void f(QObject* o, QWidget* w, QAbstractButton* b) {\n"                                // 1
                       "    const int i = o->metaObject()->indexOfSignal(\"fait()\");\n"                       // 2
                       "    const int j = o->metaObject()->indexOfSlot(signal);\n"                             // 3
                       "    QObject::connect(o, SIGNAL(fait()), w, SLOT(close()));\n"                          // 4
                       "    QMetaObject::invokeMethod(o, \"fermer\", Qt::QueuedConnection);\n"                 // 5
                       "    QMetaObject::invokeMethod(\n        o,\n        [o] { o->deleteLater(); });\n"     // 6-8
                       "    auto* champ = w->findChild<QLineEdit*>(QStringLiteral(\"recherche\"));\n"          // 9
                       "    auto* autre = w->findChild<QLineEdit*>(\"champ\", Qt::FindDirectChildrenOnly);\n"  // 10
                       "    auto* minuteur = w->findChild<QTimer*>(MINUTEUR);\n"                               // 11
                       "    auto* tous = w->findChildren<QPair<int, QLabel*>>();\n"                            // 12
                       "    auto* direct = w->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);\n"    // 13
                       "    if (b->property(\"role\").toString() == u\"principal\"_s) b->click();\n"           // 14
                       "    if (w->property(\"verrouille\").toBool()) return;\n"                               // 15
                       "    b->setProperty(\"role\", QStringLiteral(\"principal\"));\n"                        // 16
                       "    if (w->property(tableau::PROPRIETE_REGLE_A_LA_MAIN).toBool()) return;\n"           // 17
                       "    // w->findChild<QLabel*>(\"commentaire\");\n"                                      // 18
                       "    const char* t = \"property(\\\"dans une chaine\\\")\";\n"                          // 19
                       "    /* SIGNAL(bloc()) */ QObject::connect(o, &QObject::destroyed, w, &QWidget::close);\n"  // 20
                       "}\n");
    const QStringList trouvees = recherches(QStringLiteral("src/ui/essai.cpp"), texte);
    QStringList lignes;
    for (const QString& t : trouvees) lignes << t.section(u':', 0, 0);
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                                   QStringLiteral("14"), QStringLiteral("15")}))
        << trouvees.join(u'\n').toStdString();
    // The lock is read through its accessor everywhere, the window's files included.
    EXPECT_FALSE(recherches(QStringLiteral("src/ui/cadre/fenetre.cpp"),
                            QStringLiteral("bool v = e->property(\"verrouille\").toBool();\n"))
                     .isEmpty());
    // Every allowed property says why.
    for (auto it = proprietes_admises().cbegin(); it != proprietes_admises().cend(); ++it)
        EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
}

TEST(RecherchesParNom, rien_de_l_interface_n_est_cherche_par_son_nom) {
    const QStringList liste = fichiers_de_l_interface();
    ASSERT_GT(liste.size(), 100);
    QStringList fautes;
    for (const QString& f : liste)
        for (const QString& r : recherches(f, lire(f))) fautes << f + QLatin1Char(':') + r;
    EXPECT_TRUE(fautes.isEmpty()) << fautes.size()
                                  << " recherches par nom dans src/ui (un pointeur de membre, une méthode virtuelle "
                                     "de la base ou un champ typé à la place) :\n"
                                  << fautes.join(u'\n').toStdString();
}
