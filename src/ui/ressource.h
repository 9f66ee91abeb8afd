// The screen of one catalogue resource, read from the mirror only: its rows as a table, the
// selection of one row by identifier, and the page of the rows that belong to one row of another
// resource. This is the least the workspace needs of it; the gestures, the form, the record
// windows and the writing come with the resource screen proper.
#pragma once

#include "json.h"
#include "ressources.h"
#include "ui/ecran.h"
#include "ui/espace.h"
#include "ui/modale.h"

#include <QString>
#include <QVariantMap>

#include <vector>

class QTableWidget;

namespace ressource {

class EcranRessource : public ecran::EcranMetier {
    Q_OBJECT
public:
    EcranRessource(const ressources::Ressource& ressource, api::client::ClientApi* client,
                   const capacites::Capacites* capacites, cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    // Selects the table row of the first shown row whose `id`, as text, is `identifiant`; clears
    // the selection when no shown row has it.
    void _selectionner(const QString& identifiant);
    // The record window of the selected row; nothing without one or when the resource has none.
    virtual void ouvrir_fiche();
    // The creation form, filled from `defauts`; not on this workstation yet.
    virtual void nouveau(const QVariantMap& defauts = {});

    const ressources::Ressource& ressource;
    // Only the rows whose keys hold these values (a page of sub-pages); null: every row.
    Json filtre_parent;
    // The rows shown, in table order.
    std::vector<Json> lignes;
    QTableWidget* table;
    // The identifier of the selected row; empty when none is.
    QString courant;

Q_SIGNALS:
    void ouvrir_ressource(const QString& nom, const QVariantMap& defauts);

protected:
    void peupler(const ecran::Demande& demande) override;
    void _sur_selection() override;
};

// The screen factory of a catalogue resource.
espace::Fabrique fabriquer(const ressources::Ressource& ressource);

// The rows of `enfant` that belong to one row of `parent_ecran`'s resource, as a page over the
// current view; its inner screen loads at once.
class PageDesEnfants : public modale::Page {
    Q_OBJECT
public:
    static constexpr int LARGEUR_PAGE = 1200;

    PageDesEnfants(ecran::EcranMetier* parent_ecran, const ressources::Ressource& enfant, const QString& champ,
                   const Json& ligne);

    EcranRessource* ecran;
};

}  // namespace ressource
