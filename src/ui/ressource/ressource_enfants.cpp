// The child lists of a row: from the chosen row of a parent screen (the chapters of a programme,
// the marks of an evaluation), the child resource's own whole screen in a page of the workspace,
// reading only the rows that point to that parent row, over every school year.
#include "ui/ressource/ressource.h"

#include "catalogue/menu.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/occupation.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ressource {

QString nom_de_la_ligne_parente(const ressources::Ressource* parent, const Json& ligne) {
    for (const QString& cle :
         {parent ? parent->libelle_ligne : QString(), QStringLiteral("nom"), QStringLiteral("libelle")}) {
        if (cle.isEmpty()) continue;
        const QString v = _texte(valeurs::champ(ligne, cle.toStdString()));
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("—");
}

namespace {

const ressources::Ressource* ressource_de(ecran::EcranMetier* e) {
    auto* r = qobject_cast<EcranRessource*>(e);
    return r ? &r->ressource : nullptr;
}

// The identifier of the parent row as text: a numeric key and its text read the same.
std::string identifiant_en_texte(const Json& ligne) {
    const Json& id = valeurs::champ(ligne, "id");
    if (id.is_string()) return id.get<std::string>();
    if (id.is_null()) return std::string();
    return valeurs::texte(id).toStdString();
}

}  // namespace

PageDesEnfants::PageDesEnfants(ecran::EcranMetier* parent_ecran, const ressources::Ressource& enfant_,
                               const QString& champ, const Json& ligne)
    : Page(enfant_.titre + QStringLiteral(" · ") + nom_de_la_ligne_parente(ressource_de(parent_ecran), ligne),
           QString(), parent_ecran, LARGEUR_PAGE),
      nom_parent(nom_de_la_ligne_parente(ressource_de(parent_ecran), ligne)),
      enfant(enfant_) {
    setObjectName(QStringLiteral("PageDesEnfants"));
    // The embedded screen's header is the only header of the page: the page's own, title and
    // margins, takes no room.
    if (titre) (titre->parentWidget() && titre->parentWidget() != this ? titre->parentWidget() : titre)->hide();
    if (corps) corps->setContentsMargins(0, 0, 0, 0);
    ecran = new EcranRessource(enfant, parent_ecran->client, parent_ecran->capacites, parent_ecran->cache, this);
    ecran->setObjectName(nom_d_ecran(enfant));
    ecran->file = parent_ecran->file;
    ecran->miroir = parent_ecran->miroir;
    ecran->droits = parent_ecran->droits;
    ecran->filtre_parent = Json::object();
    ecran->filtre_parent[champ.toStdString()] = identifiant_en_texte(ligne);
    // A child list shows one row per stored row, never one per pupil.
    if (ecran->bouton_detail) {
        ecran->bouton_detail->setChecked(true);
        if (ecran->par_eleve) {
            // The toggle's own handler did not switch the view: the columns of the detail here.
            ecran->par_eleve = false;
            if (ecran->choix_periode) ecran->choix_periode->hide();
            QStringList titres;
            for (const auto& [cle, titre_] : ecran->colonnes()) titres << titre_;
            tableau::habiller(ecran->tableau, titres, ecran->_colonne_etiree());
        }
    }
    ecran->entete->titre->setText(enfant.titre + QStringLiteral(" · ") + nom_parent);
    connect(ecran, &ecran::EcranMetier::reseau, parent_ecran, &ecran::EcranMetier::reseau);
    if (auto* r = qobject_cast<EcranRessource*>(parent_ecran))
        connect(ecran, &EcranRessource::ouvrir_ressource, r, &EcranRessource::ouvrir_ressource);
    corps->addWidget(ecran, 1);
    ecran->charger();
}

Json EcranRessource::_filtre_du_parent() const {
    if (!filtre_parent.is_object() || filtre_parent.empty()) return Json();
    // A server may write the parent key as a number: 42 and "42" are the same parent.
    Json filtre = Json::object();
    for (const auto& [cle, valeur] : filtre_parent.items()) filtre[cle] = miroir::meme_texte(valeur);
    return filtre;
}

QString PageDesEnfants::titre_court() const {
    const QString t = enfant.titre + QStringLiteral(" · ") + nom_parent;
    if (t.size() <= TITRE_COURT_MAX) return t;
    return t.left(TITRE_COURT_MAX - 1) + QStringLiteral("…");
}

void EcranRessource::ouvrir_les_enfants(const QString& nom) {
    const Json* courante = ligne_courante();
    if (!courante) return;
    const ressources::Ressource* enfant = ressources::PAR_NOM().value(nom, nullptr);
    if (!enfant) return;
    const QString champ = menu::champ_du_parent(nom, ressource.nom);
    if (champ.isEmpty()) return;
    const Json ligne = *courante;
    occupation::occupe(this, QStringLiteral("Ouverture — ") + enfant->titre + QStringLiteral("…"), true, [&] {
        auto* page = new PageDesEnfants(this, *enfant, champ, ligne);
        page->open();
    });
}

}  // namespace ressource
