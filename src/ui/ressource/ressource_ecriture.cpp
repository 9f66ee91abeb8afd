// The writing half of the resource screen: the helpers of the write road (what counts as given,
// the reason of a refusal, a safe path segment), the stand-in record page, the form and the record
// windows, the saving of a row through the write road with the receipt number of a new payment
// and the handling of a conflict, and the deletion of the chosen rows.
#include "ui/ressource/ecole_de_la_ligne.h"
#include "ui/ressource/pages_ouvertes.h"
#include "ui/ressource/ressource.h"
#include "ui/ressource/ressource_interne.h"

#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/fiche_decrite.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/envoi.h"
#include "api/recus.h"
#include "regles/inscriptions.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/fuseau_ecole.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"

#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QUuid>

#include <climits>

// ---- Writing: forms, record windows, saving, receipt numbers, deletion --------------------------

namespace ressource {

using interne::droits_du_catalogue;

namespace {

// The display name a server computes for a person's row ("nom_complet"), made here for a row the
// workstation writes itself: the first and last names, else the account's names. A name the row
// already shows stays unless the written body changes one of the names.
void nommer_la_ligne(const ressources::Ressource& r, const Json& corps, Json& ligne) {
    bool renomme = false;
    for (const char* cle : {"prenom", "nom", "first_name", "last_name"})
        if (corps.is_object() && corps.contains(cle)) renomme = true;
    for (const ressources::Affichage& a : r.affichages) {
        if (a.origine != ressources::Affichage::Origine::serveur || a.cle != QLatin1String("nom_complet")) continue;
        if (!renomme && !valeurs::texte_de(ligne, "nom_complet").trimmed().isEmpty()) continue;
        QString prenom = valeurs::texte_de(ligne, "prenom").trimmed(), nom = valeurs::texte_de(ligne, "nom").trimmed();
        if (prenom.isEmpty() && nom.isEmpty()) {
            prenom = valeurs::texte_de(ligne, "first_name").trimmed();
            nom = valeurs::texte_de(ligne, "last_name").trimmed();
        }
        const QString complet = (prenom + QLatin1Char(' ') + nom).trimmed();
        if (!complet.isEmpty()) ligne["nom_complet"] = json::utf8(complet);
    }
}

// A map of the workspace's defaults as the JSON of a body.
Json json_de(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return Json();
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    case QMetaType::QVariantMap: {
        Json o = Json::object();
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) o[json::utf8(it.key())] = json_de(it.value());
        return o;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json a = Json::array();
        for (const QVariant& e : v.toList()) a.push_back(json_de(e));
        return a;
    }
    default: return json::utf8(v.toString());
    }
}

const Json& corps_de_refus(const ErreurApi& erreur) { return valeurs::objet_ou_vide(erreur.corps); }

// The name under `cle` of the mirror's row `identifiant` of `ressource`; empty when unknown.
QString nom_dans(miroir::Miroir& miroir, const QString& ressource, const QString& identifiant, const char* cle) {
    if (identifiant.isEmpty()) return {};
    const std::optional<Json> ligne = miroir.lire(ressource, identifiant);
    return ligne ? valeurs::texte_de(*ligne, cle) : QString();
}

// An enrolment with its school year: its own, else its class's, as the server gives it (a row
// kept on this workstation until it leaves has only its class).
Json avec_son_annee(miroir::Miroir& miroir, Json inscription) {
    if (!valeurs::texte_ou_vide(inscription, "annee_scolaire").isEmpty()) return inscription;
    const QString classe = valeurs::texte_ou_vide(inscription, "classe");
    if (const std::optional<Json> c = classe.isEmpty() ? std::nullopt : miroir.lire(QStringLiteral("classes"), classe))
        inscription["annee_scolaire"] = valeurs::champ(*c, "annee_scolaire");
    return inscription;
}

// The server's own rule, read in the mirror before anything is sent (offline too): an enrolment
// that would double one of the same pupil in the same year is refused in the server's words. The
// empty text when nothing doubles it.
QString inscription_doublee(miroir::Miroir& miroir, const Json& inscription) {
    const Json candidate = avec_son_annee(miroir, inscription);
    const QString eleve = valeurs::texte_ou_vide(candidate, "eleve");
    if (eleve.isEmpty()) return {};
    std::vector<Json> autres;
    for (Json& autre : miroir.lister(QStringLiteral("inscriptions"), QString(),
                                     Json{{"eleve", miroir::meme_texte(json::utf8(eleve))}}))
        autres.push_back(avec_son_annee(miroir, std::move(autre)));
    const std::optional<Json> premiere = inscriptions::doublee(candidate, autres);
    if (!premiere) return {};
    QString nom = nom_dans(miroir, QStringLiteral("eleves"), eleve, "nom_complet");
    if (nom.isEmpty()) nom = valeurs::texte_de(*premiere, "eleve_nom");
    QString classe = valeurs::texte_de(*premiere, "classe_nom");
    if (classe.isEmpty())
        classe = nom_dans(miroir, QStringLiteral("classes"), valeurs::texte_ou_vide(*premiere, "classe"), "nom");
    return inscriptions::deja_inscrit(nom,
                                      nom_dans(miroir, QStringLiteral("annees-scolaires"),
                                               valeurs::texte_ou_vide(candidate, "annee_scolaire"), "libelle"),
                                      classe);
}

}  // namespace

bool donnee(const Json& v) {
    if (v.is_null()) return false;
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    return true;
}

void superposer(Json& dessous, const Json& dessus) {
    if (!dessus.is_object()) return;
    for (const auto& [cle, valeur] : dessus.items()) dessous[cle] = valeur;
}

QString texte_ou_id(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : valeurs::texte(v);
}

QString _raison(const ErreurApi& erreur, const QHash<QString, QString>& libelles) {
    const Json& corps = corps_de_refus(erreur);
    const Json& message = valeurs::champ(corps, "message");
    const QString phrase =
        donnee(message) && !api::client::est_une_phrase_http(_texte(message)) ? _texte(message) : erreur.message();
    const Json& champs = valeurs::champ(corps, "champs");
    QStringList parties;
    if (champs.is_object()) {
        for (const auto& [cle, valeur] : champs.items()) {
            QString texte_;
            if (valeur.is_array()) {
                QStringList morceaux;
                for (const Json& e : valeur) morceaux << _texte(e);
                texte_ = morceaux.join(QLatin1Char(' '));
            } else {
                texte_ = _texte(valeur);
            }
            const QString k = QString::fromStdString(cle);
            if (k == QLatin1String("non_field_errors") || k == QLatin1String("__all__"))
                parties << texte_;
            else
                parties << libelles.value(k, k) + QStringLiteral(" : ") + texte_;
        }
    }
    const QString details = parties.join(QStringLiteral("; "));
    return details.isEmpty() ? phrase : phrase + QStringLiteral(" — ") + details;
}

QHash<QString, QString> _libelles_des_champs(const ressources::Ressource& ressource) {
    QHash<QString, QString> libelles;
    for (const ressources::Champ& c : ressource.champs)
        if (!c.libelle.isEmpty()) libelles.insert(c.cle, c.libelle);
    for (const auto& [cle, libelle] : ressource.colonnes)
        if (!libelles.contains(cle) && !libelle.isEmpty()) libelles.insert(cle, libelle);
    if (!libelles.contains(QStringLiteral("ecole"))) libelles.insert(QStringLiteral("ecole"), QStringLiteral("École"));
    if (!libelles.contains(QStringLiteral("annee_scolaire")))
        libelles.insert(QStringLiteral("annee_scolaire"), QStringLiteral("Année scolaire"));
    return libelles;
}

QString _segment(const Json& valeur) {
    if (!donnee(valeur)) return QString();
    return QString::fromLatin1(texte_ou_id(valeur).toUtf8().toPercentEncoding());
}

// ---- Forms and record windows ----

formulaire::FormulaireRessource* EcranRessource::formulaire_ouvert() const {
    return qobject_cast<formulaire::FormulaireRessource*>(formulaire.data());
}

void EcranRessource::_nouvelle_ecriture() { pages_ouvertes::ouvrir(pages_ouvertes::ECRITURE, {*this}); }

void EcranRessource::importer() { pages_ouvertes::ouvrir(pages_ouvertes::IMPORT, {*this}); }

bool EcranRessource::executer_commande(const QString& commande) {
    if (commande != QLatin1String("nouveau") && commande != QLatin1String("modifier") &&
        commande != QLatin1String("supprimer"))
        return false;
    const ressources::Droits d = droits_du_catalogue(droits);
    if (ressource.lecture_seule || !ressource.modifiable_par(d)) return false;
    const QString fige = figee_par_l_annee();
    if (fige.isEmpty()) return false;
    dire(fige, QStringLiteral("alerte"));
    return true;
}

void EcranRessource::nouveau(const QVariantMap& defauts_) {
    if (ressource.formulaire_special == QLatin1String("ecriture")) {
        _nouvelle_ecriture();
        return;
    }
    if (ressource.formulaire_special == QLatin1String("modele_document")) {
        ouvrir_l_editeur_de_modele(Json());
        return;
    }
    const Json defauts = json_de(QVariant(defauts_));
    const QString ouvrir = _texte(valeurs::champ(defauts, "_ouvrir"));
    if (!ouvrir.isEmpty() && miroir) {
        if (const std::optional<Json> ligne = miroir->lire(ressource.nom, ouvrir); ligne && !ligne->empty()) {
            _ouvrir_formulaire(*ligne, Json());
            return;
        }
    }
    Json tous = filtre_parent.is_object() ? filtre_parent : Json::object();
    superposer(tous, defauts);
    _ouvrir_formulaire(Json(), tous.empty() ? Json() : tous);
}

void EcranRessource::modifier() {
    const Json* ligne = ligne_courante();
    if (!ligne || ressource.champs.isEmpty()) return;
    const ressources::Droits d = droits_du_catalogue(droits);
    if (ressource.lecture_seule || !ressource.modification || !ressource.modifiable_par(d) ||
        !ressource.ecriture_servie(capacites))
        return;
    if (ressource.formulaire_special == QLatin1String("modele_document")) {
        ouvrir_l_editeur_de_modele(*ligne);
        return;
    }
    if (const QString fige = figee_par_l_annee(); !fige.isEmpty()) {
        preciser(fige);
        return;
    }
    const Json copie = *ligne;
    _ouvrir_formulaire(copie);
}

void EcranRessource::_ouvrir_formulaire(const Json& ligne, const Json& defauts) {
    if (formulaire_ouvert()) formulaire_ouvert()->reject();
    const QString ecole = client ? client->ecole : QString();
    formulaire::FormulaireRessource* f =
        pages_ouvertes::formulaire(ressource.formulaire_special, {*this, ligne, defauts});
    if (!f) f = new formulaire::FormulaireRessource(ressource, miroir, ecole, ligne, this, defauts);
    formulaire = f;
    connect(f, &formulaire::FormulaireRessource::enregistre, this, &EcranRessource::enregistrer);
    connect(f, &modale::Page::finished, this, &EcranRessource::_sur_fermeture);
    f->open();
}

void EcranRessource::_sur_fermeture(int resultat) {
    if (formulaire) {
        formulaire->deleteLater();
        formulaire = nullptr;
    }
    if (resultat == 0) return;
    if (auto* d = qobject_cast<fiche_decrite::FicheDecrite*>(fiche.data()); d && !d->est_finie())
        d->charger();
    else if (auto* e = qobject_cast<::fiche::FicheEleve*>(fiche.data()); e && !e->est_finie())
        e->charger();
}

void EcranRessource::ouvrir_fiche() {
    const Json* ligne = ligne_courante();
    if (!ligne || ressource.fiche.isEmpty()) return;
    const Json copie = *ligne;
    ouvrir_la_fiche_de(ressource.fiche, copie);
}

void EcranRessource::ouvrir_la_fiche_de(const QString& type_fiche, const Json& ligne, bool garder) {
    if (auto* tenue = qobject_cast<modale::Page*>(fiche.data()); tenue && !garder) tenue->reject();
    if (type_fiche == QLatin1String("eleve")) {
        auto* f = new ::fiche::FicheEleve(ligne, client, cache, miroir, droits, this);
        const QString identifiant = valeurs::texte_de(ligne, "id");
        connect(f, &::fiche::FicheEleve::modifier, this,
                [this, identifiant] { _modifier_depuis_une_fiche(QStringLiteral("eleves"), identifiant); });
        connect(f, &::fiche::FicheEleve::encaisser, this, &EcranRessource::ouvrir_ressource);
        connect(f, &::fiche::FicheEleve::document, this, &EcranRessource::_montrer_le_document);
        connect(f, &::fiche::FicheEleve::reseau, this, &EcranRessource::reseau);
        connect(f, &modale::Page::finished, this, &EcranRessource::_sur_fermeture_de_la_fiche);
        // The record of a pupil of this list offers the list's own change of school: its form
        // opens over the record, on him, and the record is read again once it is saved.
        for (const ressources::Action& action : ressource.actions) {
            if (!action.demande_l_ecole || !action.permise_a(droits_du_catalogue(droits))) continue;
            const ressources::Action* a = &action;
            f->changement_d_ecole_offert = true;
            connect(f, &::fiche::FicheEleve::changer_d_ecole, this, [this, a, identifiant] {
                courant = identifiant;
                courants = QStringList{identifiant};
                decider(*a);
            });
        }
        fiche = f;
        f->open();
        occupation::occupe(this, QStringLiteral("Ouverture de la fiche…"), true, [f] { f->charger(); });
        return;
    }
    // Every other record the instance describes; a class's is built from the mirror.
    const QString titre = type_fiche == QLatin1String("classe")
                              ? QString()
                              : _texte(valeurs::champ(ligne, ressource.libelle_ligne.toStdString()));
    const QString identifiant = valeurs::texte_de(ligne, "id");
    fiche_decrite::FicheDecrite* d =
        type_fiche == QLatin1String("classe")
            ? new fiche_classe::FicheClasse(ligne, client, cache, miroir, droits, this, capacites)
            : new fiche_decrite::FicheDecrite(type_fiche, identifiant, titre, client, cache, miroir, droits, this);
    connect(d, &fiche_decrite::FicheDecrite::modifier, this, &EcranRessource::_modifier_depuis_une_fiche);
    connect(d, &fiche_decrite::FicheDecrite::ouvrir_ressource, this, &EcranRessource::ouvrir_ressource);
    connect(d, &fiche_decrite::FicheDecrite::ouvrir_fiche, this, &EcranRessource::_ouvrir_une_autre_fiche);
    connect(d, &fiche_decrite::FicheDecrite::document, this, &EcranRessource::_montrer_le_document);
    connect(d, &fiche_decrite::FicheDecrite::reseau, this, &EcranRessource::reseau);
    connect(d, &modale::Page::finished, this, &EcranRessource::_sur_fermeture_de_la_fiche);
    fiche = d;
    d->open();
    occupation::occupe(this, QStringLiteral("Ouverture de la fiche…"), true, [d] { d->charger(); });
}

void EcranRessource::_modifier_depuis_une_fiche(const QString& nom, const QString& identifiant) {
    if (nom == ressource.nom) {
        if (!miroir) return;
        if (const std::optional<Json> ligne = miroir->lire(nom, identifiant); ligne && !ligne->empty())
            _ouvrir_formulaire(*ligne);
        return;
    }
    Q_EMIT ouvrir_ressource(nom, QVariantMap{{QStringLiteral("_ouvrir"), identifiant}});
}

void EcranRessource::_ouvrir_une_autre_fiche(const QString& type_fiche, const QString& identifiant) {
    static const QHash<QString, QString> noms = {{QStringLiteral("eleve"), QStringLiteral("eleves")},
                                                 {QStringLiteral("enseignant"), QStringLiteral("enseignants")},
                                                 {QStringLiteral("parent"), QStringLiteral("parents")},
                                                 {QStringLiteral("personnel"), QStringLiteral("personnel")}};
    const QString nom = noms.value(type_fiche, type_fiche + QLatin1Char('s'));
    Json ligne = Json{{"id", json::utf8(identifiant)}};
    if (miroir)
        if (const std::optional<Json> l = miroir->lire(nom, identifiant); l && !l->empty()) ligne = *l;
    ouvrir_la_fiche_de(type_fiche, ligne, true);
}

void EcranRessource::_sur_fermeture_de_la_fiche(int) {
    QObject* fenetre = sender();
    if (fenetre) fenetre->deleteLater();
    if (fenetre && fenetre == fiche.data()) fiche = nullptr;
}

// ---- Saving through the write road ----

bool EcranRessource::relire_apres_synchro() const {
    if (gestes_ > 0) {
        recharge_differee_ = true;
        return false;
    }
    // The reload that follows keeps the rows chosen and the scroll.
    tableau->setProperty(interne::GARDER_LE_CHOIX, true);
    return true;
}

void EcranRessource::geste(const std::function<void()>& travail) {
    ++gestes_;
    try {
        travail();
    } catch (...) {
        --gestes_;
        throw;
    }
    --gestes_;
    if (gestes_ == 0 && recharge_differee_) {
        recharge_differee_ = false;
        // The gesture reloaded on its own when it ended by a reload; otherwise it is done now,
        // and what the gesture said (a refusal) stays said unless the reading says otherwise.
        if (!servi) {
            const QString texte = bandeau ? bandeau->texte() : QString();
            const QString ton = bandeau ? bandeau->ton : QString();
            recharger();
            if (!texte.isEmpty() && bandeau && bandeau->texte().isEmpty()) dire(texte, ton);
        }
    }
}

void EcranRessource::enregistrer(const Json& corps_) {
    geste([&] { occupation::occupe(this, QStringLiteral("Enregistrement…"), [&] { _enregistrer(corps_); }); });
}

Json EcranRessource::libelles_des_references(const Json& corps_, const ressources::Ressource* autre) {
    Json libelles = Json::object();
    if (!miroir) return libelles;
    const ressources::Ressource& r = autre ? *autre : ressource;
    for (const ressources::Champ& champ : r.champs) {
        const Json& valeur = valeurs::champ(corps_, champ.cle.toStdString());
        if (champ.type == QLatin1String("ref")) {
            if (!donnee(valeur) || champ.ref.isEmpty()) continue;
            std::optional<Json> cible;
            if (champ.ref_cle == QLatin1String("id")) {
                cible = miroir->lire(champ.ref, texte_ou_id(valeur));
            } else {
                const std::vector<Json> trouvees =
                    miroir->lister(champ.ref, QString(), Json{{champ.ref_cle.toStdString(), valeur}}, QString(), 1);
                if (!trouvees.empty()) cible = trouvees.front();
            }
            if (cible && cible->is_object() && !cible->empty())
                libelles[(champ.cle + QStringLiteral("_nom")).toStdString()] =
                    valeurs::champ(*cible, champ.ref_libelle.toStdString());
        } else if (champ.type == QLatin1String("choix")) {
            if (valeur.is_null() || !corps_.is_object() || !corps_.contains(champ.cle.toStdString())) continue;
            const QString nom = champ.cle.startsWith(QLatin1String("type_")) ? QStringLiteral("type") : champ.cle;
            const QString texte_ = texte_ou_id(valeur);
            for (const auto& [code, libelle] : champ.choix)
                if (code == texte_) libelles[(nom + QStringLiteral("_libelle")).toStdString()] = json::utf8(libelle);
        }
    }
    return libelles;
}

void EcranRessource::_afficher_comme_le_serveur(Json& ligne) {
    // The display columns the server would send, from the mirror's rows and the choices' labels:
    // a row kept on this workstation shows its pupil, class and mode before its replay.
    ressources::remplir_affichages(
        ressource, ligne, [this](const QString& r, const QString& cle, const Json& v) -> std::optional<Json> {
            if (!miroir) return std::nullopt;
            if (cle == QLatin1String("id")) return miroir->lire(r, texte_ou_id(v));
            const std::vector<Json> t = miroir->lister(r, QString(), Json{{cle.toStdString(), v}}, QString(), 1);
            if (t.empty()) return std::nullopt;
            return t.front();
        });
    // A payment is settled as it is recorded: the server says so at its replay.
    if (ressource.carnet && valeurs::vide(valeurs::champ(ligne, "statut"))) {
        ligne["statut"] = "paye";
        ligne["statut_libelle"] = "Payé";
    }
}

QString EcranRessource::_ecole_du_versement(const Json& corps_) {
    const QString inscription = texte_ou_id(valeurs::champ(corps_, "inscription"));
    if (!miroir || !donnee(valeurs::champ(corps_, "inscription"))) return QString();
    const Json ligne = miroir->lire(QStringLiteral("inscriptions"), inscription).value_or(Json::object());
    return ecole_de_la_ligne(*miroir, ligne);
}

bool EcranRessource::_numeroter(formulaire::FormulaireRessource& f, Json& corps_, bool demander, QString& a_ouvrir) {
    long long annee = fuseau_ecole::aujourdhui(miroir, _ecole_du_versement(corps_)).year();
    const Json& donnee_annee = valeurs::champ(corps_, "annee");
    if (donnee(donnee_annee)) {
        std::optional<long long> lue;
        if (donnee_annee.is_number_integer()) {
            lue = donnee_annee.get<long long>();
        } else if (donnee_annee.is_number_float()) {
            lue = static_cast<long long>(donnee_annee.get<double>());
        } else if (donnee_annee.is_string()) {
            bool ok = false;
            const long long n = QString::fromStdString(donnee_annee.get<std::string>()).trimmed().toLongLong(&ok);
            if (ok) lue = n;
        }
        if (!lue || *lue < INT_MIN || *lue > INT_MAX) {
            f.refuser(ANNEE_ILLISIBLE);
            return false;
        }
        annee = *lue;
    }
    // The receipt is numbered in the books of the school of the enrolment it pays, whichever
    // school is viewed; else the viewed one.
    QString ecole = _ecole_du_versement(corps_);
    if (ecole.isEmpty() && client) ecole = client->ecole;
    if (ecole.isEmpty()) {
        f.refuser(CHOISIR_L_ECOLE);
        return false;
    }
    const QString dossier = miroir ? miroir->dossier() : QString();
    try {
        std::optional<recus::Carnet> carnet = recus::charger(dossier, ecole);
        if (!carnet || !carnet->ouvert()) {
            // The payment goes on disk before anything is asked of the server for it: a silent
            // server would otherwise hold it in memory only, and a cut would lose it.
            if (!demander) {
                a_ouvrir = ecole;
                return true;
            }
            carnet = recus::assurer(*client, ecole, dossier);
        }
        corps_["numero_recu"] = json::utf8(
            recus::numero_suivant(static_cast<int>(annee), dossier, carnet->ecole.isEmpty() ? ecole : carnet->ecole));
    } catch (const ErreurApi& erreur) {
        // Asked for a payment already queued: an ended sign-in leaves it waiting, unnumbered.
        if (demander && api::envoi::session_finie(erreur)) throw;
        f.refuser(PREFIXE_REPONSE + _raison(erreur));
        return false;
    } catch (const ValeurRefusee& erreur) {
        f.refuser(erreur.message());
        return false;
    }
    return true;
}

void EcranRessource::_enregistrer(Json corps_) {
    formulaire::FormulaireRessource* f = formulaire_ouvert();
    if (!f) return;
    if (!corps_.is_object()) corps_ = f->corps_du_formulaire();
    if (!file || !miroir) {
        f->refuser(NI_FILE_NI_MIROIR);
        return;
    }
    const QString nom = ressource.nom;
    std::optional<Json> existante;
    if (!f->courant.isEmpty()) {
        existante = miroir->lire(nom, f->courant);
        if (existante && (!existante->is_object() || existante->empty())) existante.reset();
    }
    QString methode, chemin, identifiant, operation;
    QString carnet_a_ouvrir;
    bool creation = false;
    if (existante) {
        const Json& date = valeurs::champ(*existante, "updated_at");
        corps_["si_inchange_depuis"] = donnee(date) ? date : Json();
        methode = QStringLiteral("PATCH");
        identifiant = f->courant;
        chemin = PREFIXE + nom + QLatin1Char('/') + _segment(json::utf8(identifiant)) + QLatin1Char('/');
        operation = QStringLiteral("modif:") + identifiant;
    } else {
        identifiant = QUuid::createUuid().toString(QUuid::WithoutBraces);
        corps_["id"] = json::utf8(identifiant);
        corps_["reference_client"] = json::utf8(identifiant);
        methode = QStringLiteral("POST");
        chemin = ressource.url_creation.isEmpty() ? PREFIXE + nom + QLatin1Char('/') : ressource.url_creation;
        operation = identifiant;
        creation = true;
        // A payment carries its day: the one typed, else today.
        if (ressource.carnet && !donnee(valeurs::champ(corps_, "date_paiement")))
            corps_["date_paiement"] =
                json::utf8(fuseau_ecole::aujourdhui(miroir, _ecole_du_versement(corps_)).toString(Qt::ISODate));
        if (ressource.carnet && !_numeroter(*f, corps_, false, carnet_a_ouvrir)) return;
        // A new pupil named with his class is enrolled in that class's year in the same write (the
        // school's server enrols him when the body names the year), offline as well.
        if (nom == QLatin1String("eleves")) corps_ = avec_son_annee(*miroir, std::move(corps_));
    }
    if (nom == QLatin1String("inscriptions")) {
        Json inscription = existante ? *existante : Json::object();
        superposer(inscription, corps_);
        if (const QString refus = inscription_doublee(*miroir, inscription); !refus.isEmpty()) {
            f->refuser(refus);
            return;
        }
    }
    QString nom_ligne = _texte(valeurs::champ(corps_, ressource.libelle_ligne.toStdString()));
    // A label the body names only by reference (an enrolment's pupil, a payment's pupil through
    // its enrolment): the name the mirror gives it, so that a write kept here, and its refusal at
    // replay, say whom it was for.
    if (nom_ligne.isEmpty()) {
        const Json libelles = libelles_des_references(corps_);
        nom_ligne = _texte(valeurs::champ(libelles, ressource.libelle_ligne.toStdString()));
        for (const ressources::Champ& champ : ressource.champs)
            if (nom_ligne.isEmpty() && champ.type == QLatin1String("ref") &&
                champ.ref_libelle == ressource.libelle_ligne)
                nom_ligne = _texte(valeurs::champ(libelles, (champ.cle + QStringLiteral("_nom")).toStdString()));
    }
    if (nom_ligne.isEmpty()) nom_ligne = identifiant.left(8);
    const QString libelle = ressource.titre + QStringLiteral(" : ") + nom_ligne;

    api::envoi::Geste g;
    g.libelle = libelle;
    g.methode = methode;
    g.url = chemin;
    g.corps = corps_;
    g.identifiant = operation;
    g.ressource = nom;
    g.objet = identifiant;
    g.creation = creation;
    api::envoi::Resultat resultat;
    // A payment for a school whose book this workstation does not hold yet: queued unnumbered
    // first, then the book is asked and the payment, numbered, replaces its queued version as it
    // goes. A cut or a kill while the book is asked leaves it in the queue, and the school's server
    // numbers it when it takes it at the replay.
    std::optional<long long> sans_numero;
    if (!carnet_a_ouvrir.isEmpty()) {
        api::envoi::Geste d = g;
        d.essayer = false;
        resultat = api::envoi::poser(client, *file, d);
        if (const auto posee = file->operation(operation)) sans_numero = posee->version;
        bool numerote = false;
        if (client) {
            try {
                if (!_numeroter(*f, corps_, true, carnet_a_ouvrir)) {
                    if (sans_numero) file->rendre(operation, *sans_numero, std::nullopt);
                    return;
                }
                numerote = true;
            } catch (const HorsLigne&) {
                // No answer: the payment waits unnumbered, as any write kept for later.
            } catch (const ErreurApi&) {
                // The sign-in is over (the only failure `_numeroter` lets out): the same.
            }
        }
        g.corps = corps_;
        g.essayer = numerote;
    }
    try {
        // No client at all: the write waits in the queue like one that got no answer.
        if (carnet_a_ouvrir.isEmpty() || g.essayer) resultat = api::envoi::poser(client, *file, g);
    } catch (const ErreurApi& erreur) {
        // What was queued before the book was asked goes with the refusal.
        if (sans_numero) file->rendre(operation, *sans_numero, std::nullopt);
        if (_est_un_conflit(erreur, identifiant))
            f->fermer();
        else
            f->refuser(PREFIXE_REPONSE + _raison(erreur, _libelles_des_champs(ressource)),
                       valeurs::champ(corps_de_refus(erreur), "champs"));
        return;
    }
    if (resultat.envoye && resultat.charge && resultat.charge->is_object() && !resultat.charge->empty()) {
        miroir->poser(nom, std::vector<Json>{*resultat.charge}, false);
        Q_EMIT reseau(true, QString());
    } else {
        Json ligne = existante ? *existante : Json::object();
        superposer(ligne, corps_);
        superposer(ligne, libelles_des_references(corps_));
        // Its display name too, so that the list shows it and the search finds it.
        nommer_la_ligne(ressource, corps_, ligne);
        if (creation) _afficher_comme_le_serveur(ligne);
        ligne["id"] = json::utf8(identifiant);
        if (resultat.envoye) {
            // Accepted without a row in the answer: nothing waits, so the row is not marked local.
            ligne.erase("_local");
            miroir->poser(nom, std::vector<Json>{ligne}, false);
            Q_EMIT reseau(true, QString());
        } else {
            ligne["_local"] = true;
            miroir->poser(nom, std::vector<Json>{ligne}, true);
            Q_EMIT reseau(false, QStringLiteral("gardé sur ce poste"));
        }
    }
    f->fermer();
    recharger();
    selectionner(identifiant);
    // Where the person is back: this list, or the record the form was asked from, read again.
    const modale::Navigateur* navigateur = modale::navigateur_de(this);
    QWidget* ici = navigateur ? navigateur->page_montree() : nullptr;
    auto* page = qobject_cast<modale::Page*>(ici);
    if (auto* e = qobject_cast<::fiche::FicheEleve*>(page); e && !e->est_finie() && e != fiche.data()) e->charger();
    widgets::Bandeau* ou = page && !page->est_finie() ? page->bandeau : bandeau;
    const QString ton = resultat.envoye ? QStringLiteral("info") : QStringLiteral("alerte");
    // A payment the server took offers its receipt there.
    QString numero = _texte(valeurs::champ(corps_, "numero_recu"));
    if (numero.isEmpty() && resultat.charge) numero = _texte(valeurs::champ(*resultat.charge, "numero_recu"));
    if (!(creation && ressource.carnet && resultat.envoye && !ressource.pdf.isEmpty()) || !ou) {
        dire(resultat.libelle(), ton);
        return;
    }
    if (ou != bandeau) dire(resultat.libelle(), ton);
    const QString recu = QString(ressource.pdf).replace(QStringLiteral("{id}"), _segment(json::utf8(identifiant)));
    const QString titre = numero.isEmpty() ? QStringLiteral("Reçu") : QStringLiteral("Reçu ") + numero;
    QPointer<EcranRessource> moi(this);
    ou->proposer(resultat.libelle(), ton, VOIR_LE_RECU, [moi, recu, titre] {
        if (moi) moi->_montrer_le_document(recu, titre);
    });
}

bool EcranRessource::_est_un_conflit(const ErreurApi& erreur, const QString& identifiant) {
    const Json& corps_ = corps_de_refus(erreur);
    const Json& serveur = valeurs::champ(corps_, "serveur");
    if (valeurs::champ(corps_, "erreur") != "conflit" || !serveur.is_object() || !miroir) return false;
    miroir->poser(ressource.nom, std::vector<Json>{serveur}, false);
    Q_EMIT reseau(true, QString());
    recharger();
    selectionner(identifiant);
    dire(CONFLIT, QStringLiteral("erreur"));
    return true;
}

void EcranRessource::_sur_refus(const ErreurApi& erreur, const QString& identifiant) {
    Q_EMIT reseau(true, QString());
    if (_est_un_conflit(erreur, identifiant)) return;
    dire(PREFIXE_REPONSE + _raison(erreur), QStringLiteral("erreur"));
}

// ---- Deletion ----

void EcranRessource::supprimer() {
    const Json* courante = ligne_courante();
    if (!courante || !file || !miroir) return;
    if (const QString fige = figee_par_l_annee(); !fige.isEmpty()) {
        dire(fige, QStringLiteral("alerte"));
        return;
    }
    const QStringList cibles = courants.isEmpty() ? QStringList{courant} : courants;
    QString nom_ligne = _texte(valeurs::champ(*courante, ressource.libelle_ligne.toStdString()));
    if (nom_ligne.isEmpty()) nom_ligne = QStringLiteral("cette ligne");
    QString question = cibles.size() > 1 ? QString::number(cibles.size()) + QStringLiteral(" lignes seront retirées")
                                         : QStringLiteral("« ") + nom_ligne + QStringLiteral(" » sera retirée");
    question += QStringLiteral(". Ce qui en dépend, s'il y a quelque chose, sera refusé par l'établissement.");
    if (!modale::confirmer(this, QStringLiteral("Supprimer ?"), question, QStringLiteral("Supprimer"),
                           QStringLiteral("danger")))
        return;
    geste([&] {
        int envoyes = 0, differes = 0;
        for (const QString& identifiant : cibles) {
            api::envoi::Geste g;
            g.libelle = ressource.titre + QStringLiteral(" : suppression");
            g.methode = QStringLiteral("DELETE");
            g.url = PREFIXE + ressource.nom + QLatin1Char('/') + _segment(json::utf8(identifiant)) + QLatin1Char('/');
            g.identifiant = QStringLiteral("suppr:") + identifiant;
            g.ressource = ressource.nom;
            g.objet = identifiant;
            g.essayer = differes == 0 && client;
            api::envoi::Resultat resultat;
            try {
                resultat = api::envoi::poser(client, *file, g);
            } catch (const ErreurApi& erreur) {
                _sur_refus(erreur, identifiant);
                return;
            }
            miroir->retirer(ressource.nom, {identifiant});
            if (resultat.envoye)
                ++envoyes;
            else
                ++differes;
        }
        if (differes == 0)
            Q_EMIT reseau(true, QString());
        else
            Q_EMIT reseau(false, QStringLiteral("gardé sur ce poste"));
        courant.clear();
        courants.clear();
        recharger();
        const int n = envoyes + differes;
        const QString s = n > 1 ? QStringLiteral("s") : QString();
        if (differes == 0)
            dire(QString::number(n) + QStringLiteral(" ligne") + s + QStringLiteral(" supprimée") + s +
                     QLatin1Char('.'),
                 QStringLiteral("info"));
        else
            dire(QStringLiteral("Sans réseau : ") + QString::number(n) + QStringLiteral(" suppression") + s +
                     QStringLiteral(" gardée") + s + QStringLiteral(" sur ce poste."),
                 QStringLiteral("alerte"));
    });
}

}  // namespace ressource
