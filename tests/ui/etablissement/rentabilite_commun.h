// CTest label: rentabilite
// What the profitability-screen tests share: an answer of `/rentabilite/` written by hand (an open
// year with every figure, its classes, months, years and projection bases) to serve from a bare
// server that says who the person is besides, the screen opened over it from a workspace's menu with capabilities that
// declare the projection, and readers of what the screen shows (grid labels, a card's detail lines, a chart's
// categories, a cell's tone).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "socle/json.h"
#include "socle/monnaie.h"
#include "soutien/espace_ouvert.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/serveur_brut.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/rentabilite.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

namespace essai_rentabilite {

inline Json classe(const char* id, const char* nom, const char* niveau, long long effectif, Json capacite, Json minimum,
                   bool rentable, long long marge) {
    return Json{{"id", id},
                {"nom", nom},
                {"niveau", niveau},
                {"effectif", effectif},
                {"capacite", capacite},
                {"tarif_eleve", "125000.00"},
                {"produit_du", effectif * 125000},
                {"part_des_charges", "1100000.00"},
                {"marge", marge},
                {"eleves_minimum", minimum},
                {"rentable", rentable}};
}

inline Json mois(long long numero, const char* libelle, long long du, long long encaisse, long long autres,
                 long long charges) {
    return Json{{"mois", numero},
                {"annee", numero >= 9 ? 2026 : 2027},
                {"libelle", libelle},
                {"passe", numero >= 9},
                {"du", du},
                {"encaisse", encaisse},
                {"autres", autres},
                {"salaires", charges},
                {"depenses", 0},
                {"charges", charges},
                {"resultat", du + autres - charges},
                {"resultat_encaisse", encaisse + autres - charges}};
}

// An open year of a school of 24 pupils in two classes, with three months and two years.
inline Json reponse() {
    return Json{
        {"ecole_nom", "Les Baobabs"},
        {"annee", "a1"},
        {"annee_libelle", "2026-2027"},
        {"du", "2026-09-01"},
        {"au", "2027-08-31"},
        {"mois", 12},
        {"produits", {{"scolarite_due", "2400000.00"}, {"ventes", 300000}, {"recettes", 300000}, {"total", 3000000}}},
        {"scolarite_encaissee", 1800000},
        {"charges",
         {{"salaires_bruts", 1500000}, {"charges_patronales", 300000}, {"depenses", 400000}, {"total", 2200000}}},
        {"charges_realisees", 900000},
        {"resultat", 800000},
        {"resultat_encaisse", -200000},
        {"effectif", 24},
        {"produit_par_eleve", 125000},
        {"cout_par_eleve", 91667},
        {"eleves_minimum", 20},
        {"marge_eleves", 4},
        {"eleves_manquants", 0},
        {"classes", Json::array({classe("c1", "6e A", "Sixième", 32, 40, 18, true, 2900000),
                                 classe("c2", "CM2", "", 8, nullptr, nullptr, false, -100000)})},
        {"par_mois",
         Json::array({mois(9, "sept. 26", 200000, 150000, 25000, 180000), mois(10, "", 200000, 100000, 25000, 180000),
                      mois(11, "nov. 26", 200000, 0, 25000, 180000)})},
        {"historique", Json::array({Json{{"annee", "a0"},
                                         {"libelle", "2025-2026"},
                                         {"courante", false},
                                         {"produits", 2500000},
                                         {"charges", 2000000},
                                         {"resultat", 500000},
                                         {"encaisse", 2300000},
                                         {"effectif", 20}},
                                    Json{{"annee", "a1"}, {"libelle", "2026-2027"}, {"courante", true}}})},
        {"projection",
         {{"produit_par_eleve", 125000},
          {"places_libres", 8},
          {"capacite_moyenne", 30},
          {"cout_classe", 2000000},
          {"resultat", 800000},
          {"mois", 12}}}};
}

// The capabilities of an instance that serves the projection.
inline capacites::Capacites avec_projection() {
    capacites::Capacites c;
    c.revision = 36;
    c.fonctions.insert(QStringLiteral("projection"));
    return c;
}

// A bare server: who the person is at `/moi/` (an account whose menu lists the screen), and the
// answer it is told for every other request.
class Serveur {
public:
    explicit Serveur(const Json& corps) { servir(corps); }
    void servir(const Json& corps) {
        std::lock_guard<std::mutex> l(garde_);
        corps_ = QByteArray::fromStdString(corps.dump());
    }
    api::client::ClientApi nouveau_client() const {
        return api::client::ClientApi(QString::fromUtf8(brut_.adresse()) + QStringLiteral("/api/v1"),
                                      api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    }

private:
    mutable std::mutex garde_;
    QByteArray corps_;
    const QByteArray profil_ =
        QByteArray::fromStdString(soutien::profil_de_menu({QStringLiteral("rentabilite")}).dump());
    soutien::ServeurBrut brut_{[this](soutien::ServeurBrut&, int fd, const QByteArray& requete) {
        const QByteArray ligne = requete.left(requete.indexOf('\r'));
        QByteArray corps;
        {
            std::lock_guard<std::mutex> l(garde_);
            corps = ligne.contains("/moi/") ? profil_ : corps_;
        }
        soutien::ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: "
                                         "close\r\nContent-Length: " +
                                             QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
    }};
};

// A workstation over that server serving `corps` (the account's profile kept from an earlier
// sign-in), with capabilities that declare the projection: its workspace shown, the screen opened
// from its row of the panel.
struct Banc {
    explicit Banc(const Json& corps, capacites::Capacites caps = avec_projection())
        : serveur(corps),
          client(serveur.nouveau_client()) {
        monnaie::definir();
        poste.capacites = std::move(caps);
        poste.ouvrir();
        ecran = poste.ouvrir_le_code<ui::etablissement::EcranRentabilite>(QStringLiteral("rentabilite"));
        EXPECT_NE(ecran, nullptr);
    }
    ~Banc() { monnaie::definir(); }
    // Serves `corps` from now on (the server's answer, which no person sets), then F5 where the
    // workspace takes it.
    void servir_et_actualiser(const Json& corps) {
        serveur.servir(corps);
        soutien::actualiser(*poste.espace);
    }

    Serveur serveur;
    api::client::ClientApi client;
    soutien::EspaceSurMiroir poste{{QStringLiteral("rentabilite")}, &client};
    ui::etablissement::EcranRentabilite* ecran = nullptr;
};

inline QLabel* etiquette_en(QGridLayout* grille, int rang, int colonne) {
    QLayoutItem* item = grille->itemAtPosition(rang, colonne);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

inline QString texte_en(QGridLayout* grille, int rang, int colonne) {
    QLabel* l = etiquette_en(grille, rang, colonne);
    return l ? l->text() : QStringLiteral("<rien>");
}

inline QString encre(const char* ton) { return widgets::couleurs_du_ton(QString::fromLatin1(ton)).first; }

// The tone of a label by its style sheet: "" without colour, "?" for a colour of no tone.
inline QString ton_de(const QLabel* l) {
    const QString style = l ? l->styleSheet() : QString();
    for (const char* ton : {"ok", "alerte", "erreur"}) {
        if (style.contains(QStringLiteral("color: ") + encre(ton) + QLatin1Char(';'))) return QString::fromLatin1(ton);
    }
    return style.contains(QStringLiteral("color")) ? QStringLiteral("?") : QString();
}

// The summary cards of the row, in order.
inline QList<widgets::CarteChiffre*> cartes(const ui::etablissement::EcranRentabilite& e) {
    QList<widgets::CarteChiffre*> r;
    for (QWidget* w : e.blocs->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w)) r << c;
    return r;
}

// The detail lines of a summary card: (label, amount, amount label).
struct LigneDetail {
    QString libelle;
    QString montant;
    QLabel* valeur;
};
inline QList<LigneDetail> details(widgets::CarteChiffre* carte) {
    QList<LigneDetail> r;
    for (int i = 0; i < carte->corps->count(); ++i) {
        auto* ligne = qobject_cast<QHBoxLayout*>(carte->corps->itemAt(i)->layout());
        if (!ligne || ligne->count() < 2) continue;
        auto* gauche = qobject_cast<QLabel*>(ligne->itemAt(0)->widget());
        auto* droite = qobject_cast<QLabel*>(ligne->itemAt(ligne->count() - 1)->widget());
        if (gauche && droite) r.append({gauche->text(), droite->text(), droite});
    }
    return r;
}

// The one chart of a chart layout; nullptr when it holds none or several.
inline graphiques::Toile* graphique(QVBoxLayout* disposition) {
    if (disposition->count() != 1) return nullptr;
    return qobject_cast<graphiques::Toile*>(disposition->itemAt(0)->widget());
}

inline QString cellule(QTableWidget* t, int rang, int colonne) {
    QTableWidgetItem* i = t->item(rang, colonne);
    return i ? i->text() : QString();
}

inline QString ton_cellule(QTableWidget* t, int rang, int colonne) {
    QTableWidgetItem* i = t->item(rang, colonne);
    return i ? i->data(tableau::ROLE_TON).toString() : QStringLiteral("<rien>");
}

}  // namespace essai_rentabilite
