#include "donnees/schema.h"
#include "donnees/schema_interne.h"

#include "catalogue/ressources.h"

#include <algorithm>
#include <set>

namespace instance {

const Champ* Ressource::champ(std::string_view cle) const {
    for (const Champ& c : champs)
        if (c.cle == cle) return &c;
    return nullptr;
}

Schema::Schema(std::vector<Ressource> ressources) : ressources_(std::move(ressources)) {
    for (Ressource& r : ressources_) interne::completer(r);
    for (const Ressource& r : ressources_) par_nom_.emplace(r.nom, &r);
    for (const Ressource& r : ressources_)
        for (const Champ& c : r.champs)
            if (!c.cible.empty()) liens_[c.cible].push_back(Lien{&r, &c});

    // Dependency order: repeatedly take the first resource of the table whose references are
    // all placed; a cycle (none in the table) falls back on the table's order.
    std::set<const Ressource*> places;
    const auto pret = [&](const Ressource& r) {
        for (const Champ& c : r.champs) {
            if (c.cible.empty() || c.cible == r.nom) continue;
            const Ressource* cible = trouver(c.cible);
            if (cible && !places.count(cible)) return false;
        }
        return true;
    };
    while (ordre_.size() < ressources_.size()) {
        const Ressource* choisi = nullptr;
        for (const Ressource& r : ressources_)
            if (!places.count(&r) && pret(r)) {
                choisi = &r;
                break;
            }
        if (!choisi)
            for (const Ressource& r : ressources_)
                if (!places.count(&r)) {
                    choisi = &r;
                    break;
                }
        places.insert(choisi);
        ordre_.push_back(choisi);
    }
}

namespace {

// The display fields the workstation's catalogue draws from a referenced row or from a choice
// label take the catalogue's definition; those it leaves to the server stay as the table says.
std::vector<Ressource> selon_le_catalogue(std::vector<Ressource> ressources) {
    for (Ressource& r : ressources) {
        // With the school and year fields every row carries, which a display may name (the
        // row's school).
        interne::completer(r);
        const ressources::Ressource* entree = ressources::trouver(QString::fromStdString(r.nom));
        if (!entree) continue;
        for (const ressources::Affichage& a : entree->affichages) {
            if (a.origine == ressources::Affichage::Origine::serveur) continue;
            const Champ* source = r.champ(a.source.toStdString());
            const bool reference = a.origine == ressources::Affichage::Origine::reference;
            if (!source || (reference ? source->genre != Genre::ref : source->genre != Genre::choix)) continue;
            const Affichage voulu{a.cle.toStdString(), a.source.toStdString(),
                                  reference ? a.champ.toStdString() : std::string()};
            const auto meme = std::find_if(r.affichages.begin(), r.affichages.end(),
                                           [&](const Affichage& x) { return x.cle == voulu.cle; });
            if (meme == r.affichages.end())
                r.affichages.push_back(voulu);
            else
                *meme = voulu;
        }
    }
    return ressources;
}

}  // namespace

const Schema& Schema::demo() {
    static const Schema s(selon_le_catalogue(interne::table()));
    return s;
}

const Ressource* Schema::trouver(std::string_view nom) const {
    const auto it = par_nom_.find(nom);
    return it == par_nom_.end() ? nullptr : it->second;
}

const std::vector<Lien>& Schema::liens_vers(std::string_view nom) const {
    static const std::vector<Lien> aucun;
    const auto it = liens_.find(nom);
    return it == liens_.end() ? aucun : it->second;
}

namespace schema {

std::string libelle(const Choix& choix, std::string_view code) {
    for (const auto& [c, l] : choix)
        if (c == code) return l;
    return {};
}

}  // namespace schema

}  // namespace instance
