// CTest label: bureau_justes
// The README's table of the demo instance's accounts says what each account's menu really holds:
// every account of the table signs in on the demo instance, its workspace is built, and the
// panel's places (each section, or the screen itself outside any section) and its number of
// screens, read group after group from the rail, are those its row's « Menu » cell writes.
#include "soutien/banc_des_parcours.h"

#include "soutien/soutien.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

struct Ligne {
    QString identifiant, mot_de_passe, menu;
};

// The rows of the accounts table: identifier, password and « Menu » cell.
std::vector<Ligne> lignes_du_readme() {
    QFile f(soutien::sources() + QStringLiteral("/README.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    std::vector<Ligne> table;
    bool dedans = false;
    int colonne_menu = -1;
    for (const QString& l : lignes) {
        if (l.startsWith(QStringLiteral("## "))) dedans = l == QStringLiteral("## Accounts of the demo instance");
        if (!dedans || !l.startsWith(QLatin1Char('|'))) continue;
        QStringList cellules = l.split(QLatin1Char('|'));
        for (QString& c : cellules) c = c.trimmed();
        if (colonne_menu < 0) {
            for (int c = 0; c < cellules.size(); ++c)
                if (cellules[c].startsWith(QStringLiteral("Menu"))) colonne_menu = c;
            if (colonne_menu < 0) return {};
            continue;
        }
        if (cellules.value(2).startsWith(QStringLiteral("---"))) continue;
        const auto sans_guillemets = [](QString c) { return c.remove(QLatin1Char('`')); };
        table.push_back(
            {sans_guillemets(cellules.value(2)), sans_guillemets(cellules.value(3)), cellules.value(colonne_menu)});
    }
    return table;
}

// « 12 screens: Accueil, Élèves, … »: what the panel offers, group after group of the rail.
QString menu_de(espace::Espace& e) {
    QStringList lieux;
    int ecrans = 0;
    for (const QString& cle : e.rail->cles()) {
        cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
        bool sous_section = false;
        for (int rang = 0; rang < e.volet->liste->count(); ++rang) {
            QListWidgetItem* ligne = e.volet->liste->item(rang);
            if (ligne->isHidden()) continue;
            if (ligne->data(Qt::UserRole).toString() == QStringLiteral("section")) {
                sous_section = true;
                lieux << ligne->text();
                continue;
            }
            if (rang >= e.volet->codes_des_lignes.size() || e.volet->codes_des_lignes[rang].isEmpty()) continue;
            ++ecrans;
            if (!sous_section) lieux << ligne->text().toUpper();
        }
    }
    lieux.removeDuplicates();
    return QString::number(ecrans) + QStringLiteral(" screens: ") + lieux.join(QStringLiteral(", "));
}

}  // namespace

TEST(ComptesDuReadme, LeTableauDitLeMenuDeChaqueCompte) {
    const std::vector<Ligne> table = lignes_du_readme();
    ASSERT_GE(table.size(), 7u);
    for (const Ligne& l : table) {
        SCOPED_TRACE(l.identifiant.toStdString());
        ASSERT_FALSE(l.menu.isEmpty());
        essai_commandes::Demo demo(l.identifiant, l.mot_de_passe, false);
        const QString cle = QStringLiteral("demo|") + demo.compte.identifiant;
        miroir::Miroir miroir(demo.dossier.chemin(), cle);
        espace::OptionsEspace options;
        options.dossier = demo.dossier.chemin();
        auto e = std::make_unique<espace::Espace>(demo.client.get(), &demo.capacites, &demo.marque, demo.cache.get(),
                                                  nullptr, &miroir, nullptr, options);
        essai_commandes::montrer(*e);
        // The README writes the places as the panel names them, in ordinary case.
        EXPECT_EQ(l.menu.toUpper(), menu_de(*e).toUpper()) << "README: " << l.menu.toStdString();
        e.reset();
        miroir.fermer();
    }
}
