// CTest label: palette
// The palette window over a small mirror: its sections for each kind of term, the context of a
// resource, its rows and their painting, its keys and what a choice emits.
#include "catalogue/commandes.h"
#include "socle/json.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/cadre/palette.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

#include <memory>

using ui::recherche::OptionsPalette;
using ui::recherche::PaletteRecherche;

namespace {

commandes::Commande commande(const QString& id, const QString& libelle,
                             const QString& genre = QStringLiteral("Aller à"), const QString& raccourci = {},
                             const QString& detail = {}) {
    return {.id = id, .libelle = libelle, .genre = genre, .raccourci = raccourci, .detail = detail};
}

// Twelve commands whose labels hold "ma", two schools, one recent and one frequent.
OptionsPalette options() {
    OptionsPalette o;
    for (int i = 0; i < 10; ++i)
        o.commandes << commande(QStringLiteral("aller:m%1").arg(i), QStringLiteral("Aller à Matière %1").arg(i),
                                QStringLiteral("Aller à"), {}, QStringLiteral("Scolarité"));
    o.commandes << commande(QStringLiteral("mode"), QStringLiteral("Passer en mode clair"), QStringLiteral("Affichage"),
                            QStringLiteral("Ctrl+Shift+L"));
    o.commandes << commande(QStringLiteral("aide"), QStringLiteral("Aide : les raccourcis clavier"),
                            QStringLiteral("Aide"), QStringLiteral("F1"));
    o.commandes << commande(QStringLiteral("ecole:"), QStringLiteral("Changer d'école : tout mon périmètre"),
                            QStringLiteral("École"));
    o.commandes << commande(QStringLiteral("ecole:2"), QStringLiteral("Changer d'école : Collège Ba"),
                            QStringLiteral("École"));
    o.recents << o.commandes.at(3);
    o.frequentes << o.commandes.at(10) << o.commandes.at(11);
    return o;
}

struct Miroir {
    soutien::DossierTemporaire dossier;
    miroir::Miroir m{dossier.chemin(), QStringLiteral("essai|palette")};
    Miroir() {
        std::vector<Json> classes;
        // Fifty classes of school 1 (names given out of order), one of school 2.
        for (int i = 49; i >= 0; --i)
            classes.push_back(Json{{"id", "c" + std::to_string(i)},
                                   {"nom", (i % 2 ? "Éveil " : "eveil ") + std::to_string(100 + i)},
                                   {"niveau_nom", "CP"},
                                   {"ecole", "1"},
                                   {"ecole_nom", "Lycée Senghor"}});
        classes.push_back(Json{{"id", "x"}, {"nom", "Autre école"}, {"ecole", "2"}});
        classes.push_back(Json{{"id", "sans-nom"}, {"ecole", "1"}});
        m.poser(QStringLiteral("classes"), classes);
        std::vector<Json> eleves;
        for (int i = 0; i < 60; ++i)
            eleves.push_back(Json{{"id", "e" + std::to_string(i)},
                                  {"nom_complet", "Mariam Traoré " + std::to_string(i)},
                                  {"matricule", "M" + std::to_string(i)},
                                  {"classe_nom", "CP A"},
                                  {"ecole", "1"}});
        m.poser(QStringLiteral("eleves"), eleves);
    }
    ~Miroir() { m.fermer(); }
};

int titres(PaletteRecherche& p) {
    int n = 0;
    for (const auto& [genre, objet] : essai::acces(p)._lignes()) n += genre == ui::recherche::SECTION ? 1 : 0;
    return n;
}

void presser(QWidget* w, int touche) {
    QKeyEvent e(QEvent::KeyPress, touche, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(Fenetre, les_sections_selon_le_terme) {
    Miroir m;
    PaletteRecherche p(&m.m, QStringLiteral("1"), nullptr, options());
    soutien::montrer(p);
    // Nothing typed: the recent then the frequent commands, each under its title.
    EXPECT_EQ(p.textes(), (QStringList{QStringLiteral("Récents"), QStringLiteral("Aller à Matière 3"),
                                       QStringLiteral("Commandes fréquentes"), QStringLiteral("Passer en mode clair"),
                                       QStringLiteral("Aide : les raccourcis clavier")}));
    EXPECT_EQ(p.liste->currentRow(), 1);

    struct Cas {
        QString terme;
        int commandes;  // command rows
        int resultats;  // school rows
        QStringList titres;
    };
    const QList<Cas> table = {
        {QStringLiteral("m"), 7, 0, {}},  // one letter: seven commands at most, no school
        {QStringLiteral("ma"), 7, 8, {QStringLiteral("Commandes"), QStringLiteral("Dans l'école")}},
        {QStringLiteral("trao"), 0, 8, {}},  // the school alone, no title
        {QStringLiteral(">"), 14, 0, {}},
        {QStringLiteral("  > ma"), 10, 0, {}},  // blanks before a prefix are ignored
        {QStringLiteral("@"), 2, 0, {}},
        {QStringLiteral("@ ba"), 1, 0, {}},
        {QStringLiteral("#"), 0, 40, {}},
        {QStringLiteral("zzz"), 0, 0, {ui::recherche::AUCUN_RESULTAT}},   // nothing found: one sentence
        {QStringLiteral("#zzz"), 0, 0, {ui::recherche::AUCUN_RESULTAT}},  // no such class: the sentence too
        {QStringLiteral("@zzz"), 0, 0, {ui::recherche::AUCUN_RESULTAT}},  // no such school
    };
    for (const Cas& cas : table) {
        soutien::taper(p.champ, cas.terme);
        QStringList vus;
        int c = 0, r = 0;
        for (int i = 0; i < essai::acces(p)._lignes().size(); ++i) {
            const QString& genre = essai::acces(p)._lignes().at(i).first;
            if (genre == ui::recherche::SECTION) vus << p.liste->item(i)->text();
            c += genre == QStringLiteral("commande") ? 1 : 0;
            r += genre == QStringLiteral("resultat") ? 1 : 0;
        }
        EXPECT_EQ(c, cas.commandes) << cas.terme.toStdString();
        EXPECT_EQ(r, cas.resultats) << cas.terme.toStdString();
        EXPECT_EQ(vus, cas.titres) << cas.terme.toStdString();
        EXPECT_EQ(p.resultats.size(), r) << cas.terme.toStdString();
        // The first row that can be chosen is current; none in a list without such a row.
        EXPECT_EQ(p.liste->currentRow(), c + r == 0 ? -1 : (vus.isEmpty() ? 0 : 1)) << cas.terme.toStdString();
    }
    // "#": the classes of the viewed school, by folded name, forty at most, the unnamed first.
    soutien::taper(p.champ, QStringLiteral("#"));
    EXPECT_TRUE(p.resultats.first().titre.isEmpty());
    EXPECT_EQ(p.resultats.at(1).titre, QStringLiteral("eveil 100"));
    EXPECT_EQ(p.resultats.at(2).titre, QStringLiteral("Éveil 101"));
    EXPECT_EQ(p.textes().at(1), QStringLiteral("eveil 100  —  Classe · CP · Lycée Senghor"));
    for (const auto& r : p.resultats) EXPECT_NE(r.identifiant, QStringLiteral("x"));
    soutien::taper(p.champ, QStringLiteral("# eveil 114"));
    EXPECT_EQ(p.resultats.size(), 1);
    soutien::taper(p.champ, QStringLiteral("# senghor"));  // the school's name is not searched
    EXPECT_TRUE(p.resultats.isEmpty());
    // One school only: "@" lists nothing.
    OptionsPalette seule = options();
    seule.commandes.removeIf([](const commandes::Commande& c) { return c.genre == QStringLiteral("École"); });
    PaletteRecherche une(&m.m, QStringLiteral("1"), nullptr, seule);
    soutien::montrer(une);
    soutien::taper(une.champ, QStringLiteral("@"));
    EXPECT_EQ(une.liste->count(), 0);
    EXPECT_EQ(une.liste->currentRow(), -1);
}

TEST(Fenetre, le_contexte_d_une_ressource_et_partout) {
    Miroir m;
    OptionsPalette o = options();
    o.contexte = QStringLiteral("eleves");
    PaletteRecherche p(&m.m, QStringLiteral("1"), nullptr, o);
    soutien::montrer(p);
    ASSERT_NE(p.bouton_ici, nullptr);
    ASSERT_NE(p.bouton_partout, nullptr);
    EXPECT_EQ(p.bouton_ici->text(), QStringLiteral("Élèves"));
    EXPECT_TRUE(p.dans_le_contexte());
    EXPECT_EQ(p.champ->placeholderText(), QStringLiteral("Rechercher dans élèves…"));
    soutien::taper(p.champ, QStringLiteral("ma"));
    EXPECT_EQ(p.resultats.size(), 40);
    EXPECT_EQ(titres(p), 0);
    for (const auto& r : p.resultats) EXPECT_EQ(r.ressource, QStringLiteral("eleves"));
    soutien::cliquer(p.bouton_partout);
    EXPECT_FALSE(p.dans_le_contexte());
    EXPECT_EQ(p.textes().first(), QStringLiteral("Commandes"));
    EXPECT_EQ(p.resultats.size(), 8);  // eight pupils at most across the whole school
    soutien::cliquer(p.bouton_ici);
    EXPECT_EQ(p.resultats.size(), 40);
    // A prefix applies as without context.
    soutien::taper(p.champ, QStringLiteral(">"));
    EXPECT_EQ(p.liste->count(), 14);

    // Without a mirror: no context buttons, the other subtitle, commands only.
    PaletteRecherche sans(nullptr, QString(), nullptr, o);
    soutien::montrer(sans);
    EXPECT_EQ(sans.bouton_ici, nullptr);
    EXPECT_EQ(sans.bouton_partout, nullptr);
    EXPECT_EQ(sans.sous_titre->text(), QStringLiteral("Les commandes du poste. La recherche dans l'école viendra avec "
                                                      "ses données, à la première synchronisation."));
    soutien::taper(sans.champ, QStringLiteral("ma"));
    EXPECT_TRUE(sans.resultats.isEmpty());
    EXPECT_EQ(sans.liste->count(), 7);
}

TEST(Fenetre, les_lignes_leur_hauteur_et_ce_qu_elles_portent_a_droite) {
    Miroir m;
    PaletteRecherche p(&m.m, QStringLiteral("1"), nullptr, options());
    soutien::montrer(p);
    p.resize(620, 500);
    soutien::taper(p.champ, QStringLiteral("ma"));
    ui::recherche::PeintreDePalette peintre;
    QStyleOptionViewItem option;
    option.initFrom(p.liste);
    for (int i = 0; i < p.liste->count(); ++i) {
        const QModelIndex index = p.liste->model()->index(i, 0);
        const bool titre = essai::acces(p)._lignes().at(i).first == ui::recherche::SECTION;
        EXPECT_EQ(peintre.sizeHint(option, index).height(), titre ? 26 : 32) << i;
    }
    EXPECT_EQ(p.textes().at(0), QStringLiteral("Commandes"));
    EXPECT_TRUE(p.textes().contains(QStringLiteral("Dans l'école")));
    // A command's kind text and key at the right, three spaces apart; a school row shows none.
    soutien::taper(p.champ, QStringLiteral("> mode"));
    ASSERT_EQ(p.liste->count(), 1);
    const QModelIndex mode = p.liste->model()->index(0, 0);
    EXPECT_EQ(ui::recherche::PeintreDePalette::droite(mode), QStringLiteral("Affichage   Ctrl+Maj+L"));
    soutien::taper(p.champ, QStringLiteral("> aide"));
    EXPECT_EQ(ui::recherche::PeintreDePalette::droite(p.liste->model()->index(0, 0)), QStringLiteral("F1"));
    soutien::taper(p.champ, QStringLiteral("> matiere 1"));
    EXPECT_EQ(ui::recherche::PeintreDePalette::droite(p.liste->model()->index(0, 0)), QStringLiteral("Scolarité"));
    soutien::taper(p.champ, QStringLiteral("trao"));
    EXPECT_TRUE(ui::recherche::PeintreDePalette::droite(p.liste->model()->index(0, 0)).isEmpty());

    // Painted: the title in the faint colour, nothing under the right-hand text of a school row.
    QImage image(600, 32, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter peinture(&image);
    soutien::taper(p.champ, QStringLiteral("ma"));
    option.rect = QRect(0, 0, 600, 26);
    peintre.paint(&peinture, option, p.liste->model()->index(0, 0));
    peinture.end();
    bool ecrit = false;
    for (int x = 10; x < 120 && !ecrit; ++x)
        for (int y = 6; y < 26 && !ecrit; ++y) ecrit = image.pixelColor(x, y) != QColor(Qt::black);
    EXPECT_TRUE(ecrit);
}

TEST(Fenetre, les_touches_et_ce_qu_emet_un_choix) {
    Miroir m;
    PaletteRecherche p(&m.m, QStringLiteral("1"), nullptr, options());
    soutien::montrer(p);
    QStringList emis;
    QObject::connect(&p, &PaletteRecherche::commande, [&](const QString& id) {
        emis << QStringLiteral("commande ") + id +
                    (p.isVisible() ? QStringLiteral(" ouverte") : QStringLiteral(" fermée"));
    });
    QObject::connect(&p, &PaletteRecherche::ouvre, [&](const QString& nom, const QString& id) {
        emis << QStringLiteral("ouvre ") + nom + QLatin1Char(':') + id +
                    (p.isVisible() ? QStringLiteral(" ouverte") : QStringLiteral(" fermée"));
    });
    p.show();
    // Empty field: Récents(0) M3(1) Fréquentes(2) mode(3) aide(4). Down from 1 skips the title.
    ASSERT_EQ(p.liste->currentRow(), 1);
    presser(p.champ, Qt::Key_Down);
    EXPECT_EQ(p.liste->currentRow(), 3);
    presser(p.champ, Qt::Key_Up);
    EXPECT_EQ(p.liste->currentRow(), 1);
    presser(p.champ, Qt::Key_Up);  // only a title above: unchanged
    EXPECT_EQ(p.liste->currentRow(), 1);
    // Page Down: min(r + 8, n - 1).
    soutien::taper(p.champ, QStringLiteral("ma"));  // Commandes(0) 7 commands(1-7) Dans l'école(8) 8 rows(9-16)
    ASSERT_EQ(p.liste->count(), 17);
    presser(p.champ, Qt::Key_PageDown);
    EXPECT_EQ(p.liste->currentRow(), 9);
    presser(p.champ, Qt::Key_PageDown);  // min(17, 16)
    EXPECT_EQ(p.liste->currentRow(), 16);
    presser(p.champ, Qt::Key_PageUp);  // 8 is a title: the walk goes up to 7
    EXPECT_EQ(p.liste->currentRow(), 7);
    presser(p.champ, Qt::Key_PageUp);  // row 0, a title, nothing above it: unchanged
    EXPECT_EQ(p.liste->currentRow(), 7);
    // Return on a school row: opens, then closes.
    presser(p.champ, Qt::Key_Down);  // 8 is a title: the walk goes down to 9
    ASSERT_EQ(p.liste->currentRow(), 9);
    const QString premier = p.resultats.first().identifiant;
    presser(p.champ, Qt::Key_Return);
    EXPECT_EQ(emis, QStringList{QStringLiteral("ouvre eleves:") + premier + QStringLiteral(" ouverte")});
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.result(), QDialog::Accepted);

    // Return on a command: closes, then emits once.
    PaletteRecherche q(&m.m, QStringLiteral("1"), nullptr, options());
    QStringList commandes_;
    QObject::connect(&q, &PaletteRecherche::commande, [&](const QString& id) {
        commandes_ << id + (q.isVisible() ? QStringLiteral(" ouverte") : QStringLiteral(" fermée"));
    });
    q.show();
    presser(q.champ, Qt::Key_Return);
    EXPECT_EQ(commandes_, QStringList{QStringLiteral("aller:m3 fermée")});
    // Escape closes without a signal.
    PaletteRecherche r(&m.m, QStringLiteral("1"), nullptr, options());
    int signaux = 0;
    QObject::connect(&r, &PaletteRecherche::commande, [&] { ++signaux; });
    QObject::connect(&r, &PaletteRecherche::ouvre, [&] { ++signaux; });
    r.show();
    presser(r.champ, Qt::Key_Escape);
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(r.result(), QDialog::Rejected);
    EXPECT_EQ(signaux, 0);
    // An empty list: the arrows are not taken, Return emits nothing.
    soutien::montrer(r);
    soutien::taper(r.champ, QStringLiteral("zzz"));
    ASSERT_EQ(r.liste->currentRow(), -1);
    presser(r.champ, Qt::Key_Down);
    EXPECT_EQ(r.liste->currentRow(), -1);
    presser(r.champ, Qt::Key_Return);
    EXPECT_EQ(signaux, 0);
    EXPECT_TRUE(r.isVisible());
}
