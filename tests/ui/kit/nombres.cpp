// CTest label: export_fidele_suite
// The marks one row per pupil exported from the screen by its button: the average on 20, which
// the screen shows with a decimal comma, is a number in every form that types its cells (the
// three workbooks, JSON and YAML), read back by the workbooks' own readers; "—" (no mark) stays a
// text.
#include "soutien/ressource_sur_miroir.h"

#include "lecteur.h"
#include "socle/json.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"

#include <freexl.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using essai_ressource::Banc;

namespace {

// One screen, one button, five files: each branch of the loop reduces its file to the same map,
// pupil name to (is a number, text), so the checks at the end of the loop are written once and
// hold for every form.
TEST(FideleNombres, MoyenneSurVingtTypeeDansChaqueForme) {
    Banc banc;
    banc.eleves(3, 10);
    banc.poser(QStringLiteral("evaluations"), {Json{{"id", "v1"},
                                                    {"bareme", 20},
                                                    {"coefficient", 1},
                                                    {"date", "2025-10-01"},
                                                    {"classe_nom", "5e B"},
                                                    {"ecole", "E1"}},
                                               Json{{"id", "v2"},
                                                    {"bareme", 20},
                                                    {"coefficient", 3},
                                                    {"date", "2025-11-01"},
                                                    {"classe_nom", "5e B"},
                                                    {"ecole", "E1"}}});
    // (8 + 3 × 11.75) / 4 = 10.8125 and 13 / 1: one average with decimals, one whole, one without marks.
    banc.poser(QStringLiteral("notes"),
               {Json{{"id", "n1"}, {"eleve", "e00000"}, {"evaluation", "v1"}, {"valeur", 8}, {"ecole", "E1"}},
                Json{{"id", "n2"}, {"eleve", "e00000"}, {"evaluation", "v2"}, {"valeur", 11.75}, {"ecole", "E1"}},
                Json{{"id", "n3"}, {"eleve", "e00001"}, {"evaluation", "v1"}, {"valeur", 13}, {"ecole", "E1"}},
                Json{{"id", "n4"}, {"eleve", "e00002"}, {"evaluation", "v2"}, {"absent", true}, {"ecole", "E1"}}});
    // The marks' list opened from the menu of a workspace over that mirror, with no server.
    soutien::EspaceSurMiroirDonne poste(
        banc.dossier.chemin(), essai_ressource::COMPTE, banc.miroir.get(), nullptr, nullptr,
        {QStringLiteral("eleves"), QStringLiteral("classes"), QStringLiteral("evaluations"), QStringLiteral("notes")});
    // The rows on screen are computed from the mirror filled above, so both evaluations and all
    // the marks must be in place before the list is opened.
    auto* e = soutien::ouvrir_liste_au_menu(*poste.espace, QStringLiteral("r:notes"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->tableau->rowCount(), 3);
    // The column is found by its header, not by a fixed index. Without a match it stays at -1, and
    // the check after the loop stops the test before -1 serves as an index.
    int colonne = -1;
    for (int c = 0; c < e->colonnes().size(); ++c)
        if (e->colonnes()[c].second == u"Moyenne /20") colonne = c;
    ASSERT_GE(colonne, 0);
    // What the screen shows, by pupil.
    QMap<QString, QString> montre;
    // Keyed by the name in column 0, so the order in which the screen sorts the pupils does not
    // matter.
    for (int r = 0; r < 3; ++r)
        montre[soutien::texte_de_cellule(e->tableau, r, 0)] = soutien::texte_de_cellule(e->tableau, r, colonne);
    // 10.8125 is shown with two decimals, hence 10,81. The third pupil's only mark is an absence,
    // which leaves nothing to average and gives the dash.
    ASSERT_EQ(montre.value(QStringLiteral("Awa Nom00000")), QStringLiteral("10,81"));
    ASSERT_EQ(montre.value(QStringLiteral("Awa Nom00002")), QStringLiteral("—"));
    // The files are expected to hold the rounded figure the screen shows, 10.81 and not 10.8125.
    // The pupil without marks is left out of this map and checked apart.
    const QMap<QString, double> attendues = {{QStringLiteral("Awa Nom00000"), 10.81},
                                             {QStringLiteral("Awa Nom00001"), 13.0}};

    // Captured by reference in the answer below: each round changes the path before the click, and
    // the one handler then returns the path of the current form.
    QString reponse;
    modale::Guichet guichet;
    guichet.fichier_et_filtre_a_enregistrer = [&](QWidget*, const QString&, const QString&, const QString&) {
        return std::pair{reponse, QString()};
    };
    modale::GuichetTemporaire g(guichet);
    for (const char* format : {"xlsx", "ods", "xls", "json", "yaml"}) {
        SCOPED_TRACE(format);
        // The click is the same in every round and the filter handed back is empty; only this path
        // and its extension change, so they are what selects the form written.
        reponse = banc.dossier.fichier(QStringLiteral("moyennes.") + QLatin1String(format));
        QTest::mouseClick(e->bouton_exporter, Qt::LeftButton);
        // Checked before the file is read, so that a refused export fails here with the banner's
        // own sentence.
        ASSERT_EQ(e->bandeau->ton, QStringLiteral("info")) << e->bandeau->texte().toStdString();
        const QByteArray octets = banc.dossier.lire(QStringLiteral("moyennes.") + QLatin1String(format));
        // Pupil name -> (is a number, its value or text).
        QMap<QString, std::pair<bool, QString>> lus;
        // A std::string, so that the comparisons below look at the characters; == between two
        // const char* would compare addresses.
        const std::string f = format;
        if (f == "xlsx") {
            QMap<QString, lecteur::Cellule> cellules;
            for (const auto& c : lecteur::cellules(lecteur::entree(octets, "xl/worksheets/sheet1.xml")))
                cellules.insert(c.reference, c);
            // One letter is enough for indexes 0 to 25: an index of 2 gives C.
            const QChar lettre = QChar(u'A' + colonne);
            // Sheet rows count from 1 and the first holds the headers, so the three pupils are on
            // rows 2 to 4.
            for (int r = 2; r <= 4; ++r) {
                const lecteur::Cellule c = cellules.value(lettre + QString::number(r));
                lus[cellules.value(QStringLiteral("A%1").arg(r)).texte] = {c.type == u"n", c.texte};
            }
        } else if (f == "ods") {
            const lecteur::Table t = lecteur::table_ods(lecteur::entree(octets, "content.xml"));
            // The header and three pupils. The loop below indexes the rows directly, so their
            // number has to be settled first.
            ASSERT_EQ(t.lignes.size(), 4);
            for (int r = 1; r <= 3; ++r) {
                const lecteur::Cellule& c = t.lignes[r].value(colonne);
                lus[t.lignes[r].value(0).texte] = {c.type == u"float", c.texte};
            }
        } else if (f == "xls") {
            // FreeXL opens a file by its path, so this branch reads the exported file itself and
            // not the bytes loaded above.
            const void* poignee = nullptr;
            ASSERT_EQ(freexl_open(QFile::encodeName(reponse).constData(), &poignee), FREEXL_OK);
            // FreeXL reads cells from the active worksheet, so one must be selected before the
            // first cell is asked for.
            ASSERT_EQ(freexl_select_active_worksheet(poignee, 0), FREEXL_OK);
            // Rows count from 0 here, with the headers on row 0.
            for (unsigned r = 1; r <= 3; ++r) {
                FreeXL_CellValue nom, v;
                ASSERT_EQ(freexl_get_cell_value(poignee, r, 0, &nom), FREEXL_OK);
                ASSERT_EQ(freexl_get_cell_value(poignee, r, static_cast<unsigned short>(colonne), &v), FREEXL_OK);
                // The xls format can store a number as an integer or as a double, so a whole
                // average such as 13 may come back as either; both count as numbers.
                const bool nombre = v.type == FREEXL_CELL_DOUBLE || v.type == FREEXL_CELL_INT;
                QString valeur = v.type == FREEXL_CELL_DOUBLE ? QString::number(v.value.double_value)
                                 : v.type == FREEXL_CELL_INT  ? QString::number(v.value.int_value)
                                 : v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT
                                     ? QString::fromUtf8(v.value.text_value)
                                     : QString();
                // The texts are copied into QString here, before the handle that owns them is
                // closed.
                lus[QString::fromUtf8(nom.value.text_value)] = {nombre, valeur};
            }
            freexl_close(poignee);
        } else if (f == "json") {
            const auto doc = json::lire(octets);
            ASSERT_TRUE(doc && doc->is_array());
            for (const Json& l : *doc) {
                const Json& v = l[json::utf8(QStringLiteral("Moyenne /20"))];
                // The type is tested before the value is taken: get<double>() for a number,
                // get<std::string>() for the dash.
                lus[QString::fromStdString(l[json::utf8(QStringLiteral("Élève"))].get<std::string>())] = {
                    v.is_number(),
                    v.is_number() ? QString::number(v.get<double>()) : QString::fromStdString(v.get<std::string>())};
            }
        } else {
            const YAML::Node doc = YAML::Load(octets.toStdString());
            ASSERT_TRUE(doc.IsSequence());
            for (const auto& l : doc) {
                const YAML::Node v = l["Moyenne /20"];
                double d = 0;
                // yaml-cpp tags a plain scalar "?" and a quoted one "!". Decoding alone would
                // accept a quoted "10.81" as a number, so the tag must also show that it was
                // written without quotes. The dash fails at one test or the other.
                const bool nombre = v.Tag() == "?" && YAML::convert<double>::decode(v, d);
                lus[QString::fromStdString(l["Élève"].as<std::string>())] = {
                    nombre, QString::fromStdString(v.as<std::string>())};
            }
        }
        // Names are the keys, so a name read wrongly as empty or twice the same would merge
        // entries and leave fewer than three.
        ASSERT_EQ(lus.size(), 3);
        for (auto it = attendues.begin(); it != attendues.end(); ++it) {
            EXPECT_TRUE(lus.value(it.key()).first)
                << it.key().toStdString() << " " << lus.value(it.key()).second.toStdString();
            EXPECT_DOUBLE_EQ(lus.value(it.key()).second.toDouble(), it.value()) << it.key().toStdString();
        }
        EXPECT_FALSE(lus.value(QStringLiteral("Awa Nom00002")).first);
        EXPECT_EQ(lus.value(QStringLiteral("Awa Nom00002")).second, QStringLiteral("—"));
    }
}

}  // namespace
