// CTest label: bureau_justes
// A refunded payment on the pupil's record, opened as a person opens it (the pupils list reached
// by the rail, the pupil's row double-clicked): « Scolarité › Versements » says each payment's
// state, the refunded one « Remboursé », never « Payé », and the enrolment's « Versé » leaves it
// out; the monthly labels elide « de » before a vowel (« Mensualité d'octobre »).
#include "ui/fiche/fiche_eleve_banc.h"

#include "soutien/espace_ouvert.h"
#include "stockage/cache.h"

#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>

using essai_fiche::Banc;

namespace {

// Checks what the record's school page displays against the payments the server lists. The first
// test picks a refunded payment from that list, works out the expected total from the same data,
// then drives the interface to the pupil's record and compares cell by cell. Tables and columns
// are found by header text, so column order doesn't matter. The second test opens no window and
// reads the labels straight from the server's answers.
QString t(const Json& l, const char* k) { return valeurs::texte_ou_vide(l, k); }

// The record's table whose header holds `colonne`, nullptr when none.
QTableWidget* table_de(QWidget* page, const QString& colonne) {
    // The search goes through nested children too, and the first table with a matching header
    // wins. Both sides are upper-cased, so a header drawn as « REÇU » still matches « Reçu ».
    for (QTableWidget* table : page->findChildren<QTableWidget*>())
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->model()->headerData(c, Qt::Horizontal).toString().toUpper() == colonne.toUpper()) return table;
    return nullptr;
}

// Compares titles as table_de does, so a title that found the table there gives an index of 0 or
// more here; -1 means no such column.
int colonne(QTableWidget* table, const QString& titre) {
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->model()->headerData(c, Qt::Horizontal).toString().toUpper() == titre.toUpper()) return c;
    return -1;
}

// Drops grouping spaces and any currency text before amounts are compared: "70 000 F" becomes
// "70000". A sign or decimal separator goes as well, so it suits only whole, non-negative amounts.
QString chiffres(QString s) { return s.remove(QRegularExpression(QStringLiteral("[^0-9]"))); }

}  // namespace

TEST(VersementsRembourses, LaFicheDitLEtatDeChaqueVersementEtNeCompteQueLesPayes) {
    Banc banc;
    // A refunded payment of the seed, and its pupil.
    const std::vector<Json> versements = soutien::toutes(banc.client, QStringLiteral("encaissements"));
    Json rembourse;
    // The receipt number must be filled in because it is what identifies this payment's row in the
    // table later.
    for (const Json& v : versements)
        if (t(v, "statut") == QLatin1String("rembourse") && !t(v, "numero_recu").isEmpty()) {
            rembourse = v;
            break;
        }
    // rembourse stays null when no payment matched, which stops the test here.
    ASSERT_TRUE(rembourse.is_object());
    const QString inscription = t(rembourse, "inscription");
    const Json ins = banc.client.get(QStringLiteral("/ressources/inscriptions/") + inscription + QLatin1Char('/'));
    const Json eleve = banc.ligne(t(ins, "eleve"));
    ASSERT_TRUE(eleve.is_object());
    banc.refleter(eleve);
    // What the paid payments of that enrolment bring.
    long long payes = 0;
    for (const Json& v : versements) {
        // With 50000 paid, 30000 refunded and 20000 paid on this enrolment, payes ends at 70000.
        if (t(v, "inscription") == inscription && t(v, "statut") == QLatin1String("paye"))
            payes += valeurs::entier_ou(valeurs::champ(v, "montant"), 0);
    }
    // Declared before poste, which receives its address: locals are destroyed in reverse order, so
    // the cache outlives the workspace.
    cache::Cache cache(banc.dossier.chemin(), banc.compte());
    soutien::EspaceOuvert poste(&banc.client, &cache, banc.miroir.get(), banc.dossier.chemin());
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    auto* f = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *liste, soutien::id(eleve["id"])));
    ASSERT_NE(f, nullptr);
    const bool montre =
        soutien::attendre([&] { return table_de(f->page_scolarite, QStringLiteral("Reçu")) != nullptr; }, 20000);
    // On failure the message lists every column header and label found on the page, showing what
    // was there instead of the payments table.
    if (!montre) {
        QStringList vu;
        for (QTableWidget* table : f->page_scolarite->findChildren<QTableWidget*>())
            for (int c = 0; c < table->columnCount(); ++c)
                vu << table->model()->headerData(c, Qt::Horizontal).toString();
        for (QLabel* l : f->page_scolarite->findChildren<QLabel*>()) vu << l->text();
        FAIL() << vu.join(QStringLiteral(" | ")).toStdString();
    }

    QTableWidget* table = table_de(f->page_scolarite, QStringLiteral("Reçu"));
    const int recu = colonne(table, QStringLiteral("Reçu")), etat = colonne(table, QStringLiteral("État"));
    const int objet = colonne(table, QStringLiteral("Objet"));
    // Stops before the loop would read cells at column -1, where item() returns null.
    ASSERT_GE(etat, 0) << "the payments say their state";
    // Without this flag, a table lacking the refunded payment would pass the loop unnoticed.
    bool vu = false;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString numero = table->item(r, recu)->text();
        const QString dit = table->item(r, etat)->text();
        SCOPED_TRACE(numero.toStdString());
        if (numero == t(rembourse, "numero_recu")) {
            vu = true;
            EXPECT_EQ(dit, QStringLiteral("Remboursé"));
        }
        for (const Json& v : versements)
            if (t(v, "numero_recu") == numero) {
                const QString statut = t(v, "statut");
                // Any status other than "paye" and "rembourse" is expected to read « Annulé ».
                EXPECT_EQ(dit, statut == QLatin1String("paye")        ? QStringLiteral("Payé")
                               : statut == QLatin1String("rembourse") ? QStringLiteral("Remboursé")
                                                                      : QStringLiteral("Annulé"));
            }
        const QString libelle = table->item(r, objet)->text();
        for (const char* faute : {"de octobre", "de avril", "de août"})
            EXPECT_FALSE(libelle.contains(QString::fromUtf8(faute))) << libelle.toStdString();
    }
    EXPECT_TRUE(vu);

    // The enrolment's « Versé »: its paid payments alone.
    QTableWidget* inscriptions = table_de(f->page_scolarite, QStringLiteral("Versé"));
    ASSERT_NE(inscriptions, nullptr);
    const int verse = colonne(inscriptions, QStringLiteral("Versé"));
    const int classe = colonne(inscriptions, QStringLiteral("Classe"));
    // Same guard as vu: the total counts as checked only if a row with the enrolment's class was
    // met.
    bool ligne_vue = false;
    for (int r = 0; r < inscriptions->rowCount(); ++r)
        if (inscriptions->item(r, classe)->text() == t(ins, "classe_nom")) {
            ligne_vue = true;
            EXPECT_EQ(chiffres(inscriptions->item(r, verse)->text()), QString::number(payes));
        }
    EXPECT_TRUE(ligne_vue);
}

// The unpaid instalments and the payments' labels elide « de » before a vowel on the server too.
TEST(VersementsRembourses, LesMensualitesDOctobreDAvrilEtDAout) {
    Banc banc;
    int octobre = 0;
    for (const Json& v : soutien::toutes(banc.client, QStringLiteral("encaissements"))) {
        const QString o = t(v, "observation");
        EXPECT_FALSE(o.contains(QStringLiteral("de octobre")) || o.contains(QStringLiteral("de avril")) ||
                     o.contains(QStringLiteral("de août")))
            << o.toStdString();
        // The comparison is evaluated first and adds 1 or 0, counting the labels written exactly
        // this way.
        octobre += o == QStringLiteral("Mensualité d'octobre");
    }
    // Proves the elided form really occurs, since the refusals above would also hold on an empty
    // list.
    EXPECT_GT(octobre, 0);
    const Json impayes =
        banc.client.get(QStringLiteral("/impayes/"), {{QStringLiteral("taille"), QStringLiteral("1000")}});
    for (const Json& d : impayes.value("impayes", Json::array()))
        EXPECT_FALSE(t(d, "libelle").contains(QStringLiteral("de octobre"))) << t(d, "libelle").toStdString();
}
