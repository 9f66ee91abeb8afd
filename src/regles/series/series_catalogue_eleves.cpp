// The catalogue's pupil, enrolment and class series: pupils per level and sex and per class,
// enrolments per class and type, what remains to pay per class, and the fullest classes. The
// rows received are never changed: a series that needs a working key counts on small copies.
#include "regles/series/series.h"

#include "regles/sejour.h"
#include "regles/series/series_interne.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace series {

using namespace interne;

namespace {

// A pupil counted by the pupils' charts: one in the school on the day read, by the stay rule. A
// departed pupil stays listed (« Inactif ») but is in no class's or level's bar, and a click on
// a bar does not bring him back.
Classeur des_presents(Classeur classer, const QDate& jour) {
    if (!classer) return classer;
    return [tout = std::move(classer), jour](const Json& l) -> std::optional<QString> {
        if (!sejour::eleve_present(l, jour)) return std::nullopt;
        return tout(l);
    };
}

// The rank of a level that has none: after every ranked level.
constexpr double SANS_RANG = 999;

// The levels read from the mirror: each class's level, each level's rank.
struct Niveaux {
    QHash<QString, QString> de_la_classe;
    QHash<QString, double> rang;

    // The level of a pupil: its class's level, else its class's name taken as a level.
    QString de(const Json& eleve) const {
        const auto n = de_la_classe.constFind(valeurs::texte_ou_vide(eleve, "classe"));
        if (n != de_la_classe.cend()) return *n;
        return _texte(valeurs::champ(eleve, "classe_nom"));
    }
};

std::shared_ptr<const Niveaux> _niveaux_des_classes(const Autres& autres) {
    auto n = std::make_shared<Niveaux>();
    for (const Json& c : autres(QStringLiteral("classes")))
        n->de_la_classe.insert(valeurs::texte_ou_vide(c, "id"), _texte(valeurs::champ(c, "niveau_nom")));
    for (const Json& v : autres(QStringLiteral("niveaux"))) {
        const double ordre = std::trunc(_nombre(valeurs::champ(v, "ordre")));
        n->rang.insert(valeurs::texte_ou_vide(v, "nom"), std::isfinite(ordre) ? ordre : 0.0);
    }
    return n;
}

// Texts given a number on first sight, a text value looked up by its bytes: a few levels and
// sexes over thousands of pupils.
class Numeros {
public:
    int numero(const Json& valeur) {
        if (!valeur.is_string()) return numero(_texte(valeur));
        const std::string& octets = valeur.get_ref<const std::string&>();
        if (const auto i = par_octets_.find(octets); i != par_octets_.end()) return i->second;
        const int n = numero(_texte(valeur));
        par_octets_.emplace(octets, n);
        return n;
    }
    int numero(const QString& texte) {
        const auto i = par_texte_.constFind(texte);
        if (i != par_texte_.cend()) return *i;
        par_texte_.insert(texte, static_cast<int>(textes_.size()));
        textes_ << texte;
        return static_cast<int>(textes_.size()) - 1;
    }
    const QStringList& textes() const { return textes_; }

private:
    std::unordered_map<std::string, int> par_octets_;
    QHash<QString, int> par_texte_;
    QStringList textes_;
};

Classeur classeur_des_libelles(const QStringList& libelles, const char* cle) {
    auto connus = std::make_shared<const QSet<QString>>(libelles.cbegin(), libelles.cend());
    return [connus, cle](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(valeurs::champ(ligne, cle));
        if (connus->contains(t)) return t;
        return std::nullopt;
    };
}

}  // namespace

Donnees eleves_par_niveau_et_sexe(const Lignes& lignes, const Autres& autres, bool, std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    const std::shared_ptr<const Niveaux> niveaux = _niveaux_des_classes(autres);
    // The pupils counted per (level, sex), each text read once by its bytes: the cross table then
    // counts one small copy per pair, weighted by its number of pupils, as it would count each.
    Numeros niveaux_lus, sexes_lus;
    std::unordered_map<std::string, int> niveau_de_la_classe;  // -1: a class the mirror does not know
    std::map<std::pair<int, int>, double> effectifs;
    for (const Json& l : lignes) {
        if (!sejour::eleve_present(l, jour)) continue;
        int niveau = -1;
        const Json& classe = valeurs::champ(l, "classe");
        if (classe.is_string()) {
            const std::string& octets = classe.get_ref<const std::string&>();
            auto connue = niveau_de_la_classe.find(octets);
            if (connue == niveau_de_la_classe.end()) {
                const auto n = niveaux->de_la_classe.constFind(json::chaine(classe));
                const int lu = n == niveaux->de_la_classe.cend() ? -1 : niveaux_lus.numero(*n);
                connue = niveau_de_la_classe.emplace(octets, lu).first;
            }
            niveau = connue->second;
        } else {
            const auto n = niveaux->de_la_classe.constFind(valeurs::texte_ou_vide(classe));
            if (n != niveaux->de_la_classe.cend()) niveau = niveaux_lus.numero(*n);
        }
        if (niveau < 0) niveau = niveaux_lus.numero(valeurs::champ(l, "classe_nom"));
        effectifs[{niveau, sexes_lus.numero(valeurs::champ(l, "sexe_libelle"))}] += 1.0;
    }
    Lignes copies;
    copies.reserve(effectifs.size());
    for (const auto& [paire, n] : effectifs)
        copies.push_back(Json{{"niveau", json::utf8(niveaux_lus.textes()[paire.first])},
                              {"sexe_libelle", json::utf8(sexes_lus.textes()[paire.second])},
                              {"n", n}});
    const QStringList& vus = niveaux_lus.textes();
    // Levels by rank, equal ranks in the text order of their names: the text order folded into
    // the key the cross table sorts by.
    QStringList par_texte = vus;
    std::sort(par_texte.begin(), par_texte.end(),
              [](const QString& a, const QString& b) { return valeurs::comparer(a, b) < 0; });
    auto place = std::make_shared<QHash<QString, double>>();
    for (qsizetype i = 0; i < par_texte.size(); ++i) place->insert(par_texte[i], static_cast<double>(i));
    const double pas = static_cast<double>(par_texte.size()) + 1.0;
    const Ordre ordre = [niveaux, place, pas](const QString& niveau) {
        return niveaux->rang.value(niveau, SANS_RANG) * pas + place->value(niveau);
    };
    Donnees d = croise(copies, QStringLiteral("niveau"), QStringLiteral("sexe_libelle"), QStringLiteral("n"),
                       MAX_COUCHEES + 2, 6, ordre);
    d.classer =
        des_presents([niveaux](const Json& ligne) -> std::optional<QString> { return niveaux->de(ligne); }, jour);
    d.classer_serie = des_presents(std::move(d.classer_serie), jour);
    avec_les_tons(d, {{QStringLiteral("Féminin"), QStringLiteral("alerte")},
                      {QStringLiteral("Masculin"), QStringLiteral("accent")}});
    return d;
}

Donnees eleves_par_classe(const Lignes& lignes, const Autres&, bool, std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    Donnees d = repartition_bornee_si([jour](const Json& l) { return sejour::eleve_present(l, jour); }, lignes,
                                      QStringLiteral("classe_nom"), {}, MAX_COUCHEES, QStringLiteral("Élèves"),
                                      QStringLiteral("accent"));
    d.classer = des_presents(std::move(d.classer), jour);
    return d;
}

Donnees inscriptions_par_classe_et_type(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    // A cancelled enrolment did not take place: no new nor returning pupil, in no bar.
    const auto annulee = [](const Json& l) { return valeurs::texte_ou_vide(l, "statut") == QLatin1String("annulee"); };
    Lignes tenues;
    tenues.reserve(lignes.size());
    for (const Json& l : lignes)
        if (!annulee(l)) tenues.push_back(l);
    Donnees d = croise(tenues, QStringLiteral("classe_nom"), QStringLiteral("type_libelle"), {}, MAX_COUCHEES, 6);
    for (Classeur* c : {&d.classer, &d.classer_serie})
        if (*c)
            *c = [tout = std::move(*c), annulee](const Json& l) -> std::optional<QString> {
                if (annulee(l)) return std::nullopt;
                return tout(l);
            };
    return d;
}

Donnees inscriptions_reste_par_classe(const Lignes& lignes, const Autres& autres, bool, std::optional<QDate>) {
    // The months each school year bills, by its identifier.
    std::map<QString, std::vector<MoisFacture>> mois_des_annees;
    for (const Json& a : autres(QStringLiteral("annees-scolaires")))
        mois_des_annees.emplace(valeurs::texte_ou_vide(a, "id"), mois_de_scolarite(a));
    // The validated enrolments (or without status), each with what it has left to pay. A year this
    // copy does not hold bills the whole schooling.
    Lignes comptees;
    const std::vector<MoisFacture> aucun;
    for (const Json& l : lignes) {
        const QString statut = valeurs::texte_ou_vide(l, "statut");
        if (!statut.isEmpty() && statut != QLatin1String("validee")) continue;
        const auto mois = mois_des_annees.find(valeurs::texte_ou_vide(l, "annee_scolaire"));
        const long long reste = reste_de_l_inscription(l, mois != mois_des_annees.end() ? mois->second : aucun);
        comptees.push_back(Json{{"classe_nom", valeurs::champ(l, "classe_nom")}, {"reste", reste}, {"regle", 0}});
    }
    return en_donnees(reste_par(comptees, QStringLiteral("classe_nom"), {QStringLiteral("reste")},
                                QStringLiteral("regle"), MAX_COUCHEES),
                      QStringLiteral("Reste à payer"), QStringLiteral("alerte"), monnaie::unite(),
                      QStringLiteral("classe_nom"));
}

Donnees classes_remplissage(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    struct Classe {
        double ratio;
        const Json* ligne;
    };
    std::vector<Classe> classes;
    classes.reserve(lignes.size());
    for (const Json& l : lignes) {
        const double capacite = _nombre(valeurs::champ(l, "capacite"));
        // Without a capacity the ratio is the headcount itself.
        const double ratio = _nombre(valeurs::champ(l, "effectif")) / (capacite == 0.0 ? 1.0 : capacite);
        classes.push_back({std::isnan(ratio) ? 0.0 : ratio, &l});
    }
    std::stable_sort(classes.begin(), classes.end(),
                     [](const Classe& a, const Classe& b) { return a.ratio > b.ratio; });
    if (classes.size() > static_cast<std::size_t>(MAX_COUCHEES)) classes.resize(MAX_COUCHEES);
    Donnees d;
    Serie effectif{QStringLiteral("Effectif"), {}, QStringLiteral("accent")};
    Serie capacite{QStringLiteral("Capacité"), {}, QStringLiteral("faible")};
    for (const Classe& c : classes) {
        d.libelles << _texte(valeurs::champ(*c.ligne, "nom"));
        effectif.valeurs.push_back(_nombre(valeurs::champ(*c.ligne, "effectif")));
        capacite.valeurs.push_back(_nombre(valeurs::champ(*c.ligne, "capacite")));
    }
    d.barres = {std::move(effectif), std::move(capacite)};
    d.classer = classeur_des_libelles(d.libelles, "nom");
    return d;
}

}  // namespace series
