// The actions at the foot of a described record: which ones this person may use here, their
// buttons and menu buttons (modify first), and what a click emits.
#include "ui/fiche/fiche_decrite.h"

#include "socle/valeurs.h"
#include "ui/kit/role.h"
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVariantList>

#include <algorithm>
#include <map>

namespace fiche_decrite {

namespace {

// A JSON value as the workspace's defaults read it.
QVariant variant_de(const Json& v) {
    // Values are converted by kind, and lists and objects recursively, so {"mois": 3, "tags":
    // ["a"]} becomes a map holding an integer and a one-item list.
    if (v.is_boolean()) return v.get<bool>();
    // Tested before the general number case, which integers would match too: 12 stays an integer,
    // 12.5 goes on to the double.
    if (v.is_number_integer()) return QVariant::fromValue(valeurs::entier_ou(v, 0));
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return _texte(v);
    if (v.is_array()) {
        QVariantList l;
        for (const Json& x : v) l << variant_de(x);
        return l;
    }
    if (v.is_object()) {
        QVariantMap m;
        for (auto it = v.begin(); it != v.end(); ++it) m.insert(QString::fromStdString(it.key()), variant_de(*it));
        return m;
    }
    // Null ends here as an invalid QVariant.
    return {};
}

// An absent "defauts", or one that is no object, gives an empty map, so callers need no test of
// their own.
QVariantMap carte_de(const Json& v) { return v.is_object() ? variant_de(v).toMap() : QVariantMap(); }

}  // namespace

// The tests only refuse: an action that passes the rights, then the workspace, is still judged by
// its type.
bool FicheDecrite::_permis(const Json& geste) const {
    const Json& demandes = valeurs::champ(geste, "droits");
    // Without `droits`, or with no right listed, this test is skipped. One listed right is enough:
    // ["a", "b"] passes for a person holding only "b".
    if (droits && demandes.is_array() && !demandes.empty()) {
        const bool un = std::any_of(demandes.begin(), demandes.end(),
                                    [this](const Json& d) { return droits->contains(_texte(d)); });
        if (!un) return false;
    }
    modale::Navigateur* espace = modale::navigateur_de(origine.data());
    // Only the JSON boolean true ties an action to the workspace; an absent field does not.
    if (valeurs::champ(geste, "dans_l_espace") == true && !espace) return false;
    const Json& type = valeurs::champ(geste, "type");
    if (type == "ressource" && espace)
        return espace->sait_ouvrir(_texte(valeurs::champ(geste, "ressource")),
                                   carte_de(valeurs::champ(geste, "defauts")));
    // A document is fetched with the account's token: only from under the API root.
    if (type == "document") return chemin_sur(_texte(valeurs::champ(geste, "chemin")));
    // A "ressource" action with no workspace around also arrives here, and is allowed unless
    // "dans_l_espace" refused it above.
    return true;
}

void FicheDecrite::_dessiner_les_gestes() {
    // Deletion waits for the event loop, so each old button leaves the layout and is hidden at
    // once. Its menu is its child and goes with it.
    for (QPushButton* b : std::as_const(boutons_gestes)) {
        boutons->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    boutons_gestes.clear();
    std::vector<Json> gardes;
    const Json& tous = valeurs::champ(fiche, "gestes");
    if (tous.is_array()) {
        int n = 0;
        for (const Json& g : tous) {
            // Counts the entries read, not those kept: refused ones use up the limit too.
            if (n++ >= MAX_LIGNES) break;
            if (g.is_object() && _permis(g)) gardes.push_back(g);
        }
    }
    // The stable sort moves only "modifier" forward: fiche, modifier, document becomes modifier,
    // fiche, document.
    std::stable_sort(gardes.begin(), gardes.end(), [](const Json& a, const Json& b) {
        return valeurs::champ(a, "type") == "modifier" && valeurs::champ(b, "type") != "modifier";
    });
    // Buttons go in from the front of the layout, ahead of whatever else it holds.
    int position = 0;
    std::map<QString, QMenu*> menus;
    for (const Json& geste : gardes) {
        QString libelle = _texte(valeurs::champ(geste, "libelle"));
        if (libelle.isEmpty()) libelle = _texte(valeurs::champ(geste, "type"));
        const QString menu = _texte(valeurs::champ(geste, "menu"));
        if (!menu.isEmpty()) {
            // A reference into the map: the first action of a menu finds null and creates the
            // button, later ones reuse it. With A in menu X, B alone and C in menu X, the row
            // reads X (A, C), then B.
            QMenu*& m = menus[menu];
            if (!m) {
                auto* b = new QPushButton(menu, this);
                m = new QMenu(b);
                b->setMenu(m);
                boutons->insertWidget(position++, b);
                boutons_gestes.append(b);
            }
            QAction* entree = m->addAction(libelle);
            // The action is captured by copy, because `gardes` ends with this method while the
            // connection lives as long as the entry.
            connect(entree, &QAction::triggered, this, [this, geste] { _faire(geste); });
            continue;
        }
        auto* b = new QPushButton(libelle, this);
        if (valeurs::champ(geste, "type") == "modifier") {
            role::poser(b, role::PRINCIPAL);
            // Emphasised, yet never the dialog's default button, so that Enter does not start a
            // modification.
            b->setAutoDefault(false);
            b->setDefault(false);
        }
        connect(b, &QPushButton::clicked, this, [this, geste] { _faire(geste); });
        boutons->insertWidget(position++, b);
        boutons_gestes.append(b);
    }
}

void FicheDecrite::_faire(const Json& geste) {
    const Json& type = valeurs::champ(geste, "type");
    if (type == "modifier") {
        Q_EMIT modifier(_texte(valeurs::champ(geste, "ressource")), _texte(valeurs::champ(geste, "id")));
    } else if (type == "ressource") {
        Q_EMIT ouvrir_ressource(_texte(valeurs::champ(geste, "ressource")), carte_de(valeurs::champ(geste, "defauts")));
    } else if (type == "fiche") {
        Q_EMIT ouvrir_fiche(_texte(valeurs::champ(geste, "fiche")), _texte(valeurs::champ(geste, "id")));
    } else if (type == "document") {
        const QString chemin = _texte(valeurs::champ(geste, "chemin"));
        // Checked again at the click: a record drawn long ago is no reason to send the token elsewhere.
        if (!chemin_sur(chemin)) return;
        // The title joins the action's label and the name displayed in the head at the time of the
        // click.
        Q_EMIT document(chemin, _texte(valeurs::champ(geste, "libelle")) + QStringLiteral(" · ") + nom->text());
    }
}

}  // namespace fiche_decrite
