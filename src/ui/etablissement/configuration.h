// The summary card shared by the set-up and administration screens (a title, a figure when there
// is one, a sentence, an "Ouvrir" door), and the set-up screen: a grid of doors to the school's
// reference lists above the list of set-up steps that the server computes. The steps, their
// counts and the next one are the server's; nothing is derived here.
#pragma once

#include "ui/etablissement/etablissement.h"

#include <QString>

#include <array>
#include <functional>

class QGridLayout;

namespace widgets {
class Carte;
}

namespace ui::etablissement {

// One door of a summary screen: (menu code, title, sentence).
struct Porte {
    QString code;
    QString titre;
    QString phrase;
};

// A card of the kit: its title, `chiffre` in the large figure style unless empty, the wrapped
// sentence, and a quiet "Ouvrir" button at the right end of the last row that calls `ouvrir`.
widgets::Carte* carte_porte(const QString& titre, const QString& phrase, const QString& chiffre,
                            std::function<void()> ouvrir);

// Lays the doors of `portes` whose code `ouvrables` allows (every door while it is none) into
// `grille`, emptied first, `par_rangee` to a row with no hole, the columns sharing the width;
// `carte(porte)` makes each card. Returns the cards in reading order.
QList<widgets::Carte*> poser_les_portes(QGridLayout* grille, const QList<Porte>& portes,
                                        const std::optional<QSet<QString>>& ouvrables, int par_rangee,
                                        const std::function<widgets::Carte*(const Porte&)>& carte);

// The room the workspace's floating search button takes from the bottom of a screen (its size,
// its distance to the edge and a gap): what has the keyboard stays above it.
inline constexpr int HAUTEUR_DU_BOUTON_FLOTTANT = ecran::PLACE_DU_BOUTON_FLOTTANT + ecran::MARGES_CORPS[2];

// Keeps what has the keyboard in sight: whenever a widget of `ecran`'s body takes the focus,
// from within the body or from outside it (the rail, a click elsewhere), the body scrolls to it,
// clear of the floating button; the body gets the room below its last widget to scroll that far.
void suivre_le_clavier(ecran::EcranMetier* ecran);

class EcranConfiguration : public EcranListe<api::etablissement::Etape> {
    Q_OBJECT
public:
    static inline const QString TITRE = QStringLiteral("Configuration");
    static inline const QString VIDE = QStringLiteral("Aucune école dans votre périmètre.");
    static inline constexpr int PAR_RANGEE = 3;
    static const QStringList& COLONNES();
    static const QList<Porte>& ENTREES();

    EcranConfiguration(api::client::ClientApi* client, const capacites::Capacites* capacites,
                       cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    // The doors' grid, in a block of its own: on a short screen it goes below the steps.
    QWidget* zone_portes = nullptr;
    QGridLayout* grille = nullptr;
    // The cards drawn last, in reading order.
    QList<widgets::Carte*> cartes{};

    std::pair<std::vector<api::etablissement::Etape>, QString> aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::Etape& ligne) const override;

    // "École · 2025-2026 · 5 étapes sur 9 — 56 % · prochaine : Budget de l'année".
    static QString sous_titre(const api::etablissement::Configuration& etat);

protected:
    // The skeleton's fill, then the table made as tall as its steps: the body scrolls, never the
    // table within it.
    void peupler(const ecran::Demande& demande) override;

private:
    void _dessiner_les_cartes();
    void _ajuster_le_tableau();
};

}  // namespace ui::etablissement
