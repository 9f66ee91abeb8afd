// The described record window: the record of a teacher, a parent, a staff member or any other
// row the server describes as data (a head, actions, tabs made of blocks), read from the server
// or, without network, from the copy the read cache kept; drawn by one window that skips what it
// does not know, so that the server may add tabs, blocks and actions without a change here.
#pragma once

#include "api/enseignant.h"
#include "socle/json.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace api::client {
class ClientApi;
}
namespace cache {
class Cache;
}
namespace miroir {
class Miroir;
}
namespace vignettes {
class Vignettes;
}
namespace widgets {
class Carte;
class Pastille;
}  // namespace widgets

namespace fiche_decrite {

// Width of a record window, side of its photo square, most rows of a table or of a field card
// (and most actions considered), most figures of a figure block.
inline constexpr int LARGEUR = 960;
inline constexpr int COTE_PHOTO = 64;
inline constexpr int MAX_LIGNES = 100;
inline constexpr int MAX_CHIFFRES = 6;

// The server's tone words and the workstation's tones they stand for.
const QHash<QString, QString>& TONS();

// The server path of each named record type; any other type reads "/" + type + "s/{id}/".
const QHash<QString, QString>& CHEMINS();

// The sentences of the window.
inline const QString JAMAIS_LUE = QStringLiteral(
    "Sans réseau, et cette fiche n'a jamais été lue sur ce poste : la ligne du miroir a son formulaire, la fiche "
    "demande le serveur.");
inline const QString DU_CACHE = QStringLiteral("Sans réseau : fiche du cache, ");
inline const QString RIEN_A_MONTRER = QStringLiteral("Rien à montrer.");
inline const QString DOUBLE_CLIC = QStringLiteral("Double-cliquez sur une ligne pour l'ouvrir");

// The path of a record: the type's template, the identifier (and, for a type not in the table,
// the type itself) written as one encoded path segment each, so that "/", "?", "#" or ".." never
// address another endpoint.
QString chemin_de(const QString& type_fiche, const QString& identifiant);

// Whether a document path served inside a record may be fetched with the account's token: a
// path under the API root (one leading "/", not "//", no scheme, no "." or ".." segment, encoded
// or not, no backslash, no blank or control character).
bool chemin_sur(const QString& chemin);

// The text of a server value: null "", a text unchanged, 12 "12", 12.0 "12.0", true "True".
QString _texte(const Json& valeur);
// Whether a value is truthy (not null, false, 0, "", [] or {}).
bool _vrai(const Json& valeur);
// A cell of a described table: a plain value is its text; an object gives its text, its tone
// when it is a known tone word, number and strong when their keys are truthy.
tableau::Cellule _cellule(const Json& brut);

class FicheDecrite : public modale::Page {
    Q_OBJECT
public:
    FicheDecrite(const QString& type_fiche, const QString& identifiant, const QString& titre,
                 api::client::ClientApi* client, cache::Cache* cache, miroir::Miroir* miroir,
                 std::optional<QSet<QString>> droits = std::nullopt, QWidget* parent = nullptr);

    // Reads the record (the server, then the read cache) and draws it; says in the banner what it
    // could not read. Never raises for a refusal or a missing network.
    virtual void charger();
    // F5 reads the record again.
    bool relire_la_page() override {
        charger();
        return true;
    }

    const QString type_fiche;
    const QString identifiant;
    api::client::ClientApi* client;
    cache::Cache* cache;
    miroir::Miroir* miroir;
    const std::optional<QSet<QString>> droits;
    vignettes::Vignettes* vignettes = nullptr;
    Json fiche = Json::object();
    api::enseignant::Provenance provenance;

    QLabel* photo;
    QLabel* nom;
    widgets::Pastille* etat;
    QLabel* sous_nom;
    QTabWidget* onglets;
    QPushButton* bouton_fermer;
    QList<QPushButton*> boutons_gestes;

Q_SIGNALS:
    void modifier(const QString& ressource, const QString& identifiant);
    void ouvrir_ressource(const QString& nom, const QVariantMap& defauts);
    void ouvrir_fiche(const QString& type_fiche, const QString& identifiant);
    void document(const QString& chemin, const QString& titre);
    void reseau(bool en_ligne, const QString& detail);

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

    // --- Drawing ---
    virtual void _dessiner();
    // The keyboard's order: the tabs, the tables of the pages, the actions, then "Fermer".
    void _ordonner_le_focus();

private:
    // --- Drawing ---
    QWidget* _bloc(const Json& bloc);
    widgets::Carte* _carte_de_champs(const QString& titre, const Json& champs);
    widgets::Carte* _tableau(const Json& bloc);
    void _suivre(const Json& liens, int rang);
    void _ajuster_les_tableaux();
    void _poser_la_photo(const QString& adresse, const QString& nom);
    void _sur_photo(const QString& adresse, const QPixmap& pixmap);

    // --- Actions ---
    bool _permis(const Json& geste) const;
    void _dessiner_les_gestes();
    void _faire(const Json& geste);
};

}  // namespace fiche_decrite
