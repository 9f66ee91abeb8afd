// CTest label: noms_et_heures_du_pays
// The one rule that splits a guardian's name, with the words of the school's country: an
// honorific of that country off wherever it stands while a given name and a surname are left, a
// given name of that country that looks like a title kept, « épouse X », « née X », « veuve X »
// after a surname kept with it, and the family key alike with and without the honorific.
#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"
#include "soutien/nom_separe.h"

#include <gtest/gtest.h>

using litteral::u;

TEST(NomsDesPays, LesMotsDeChaquePays) {
    struct Cas {
        const char* pays;
        const char* ecrit;
        bool prenom_d_abord;
        const char* prenom;
        const char* nom;
    };
    const Cas cas[] = {
        {"Niger", "Mallam Sani GARBA", true, "Sani", "Garba"},
        {"Niger", "Malam Issa Hamani", true, "Issa", "Hamani"},
        {"Niger", "GARBA Mallam Sani", false, "Sani", "Garba"},
        {"Niger", "Sani GARBA Mallam", true, "Sani", "Garba"},
        {"Niger", "Elh. Boubacar HAMA", true, "Boubacar", "Hama"},
        {"Niger", "Hadjara ISSOUFOU", true, "Hadjara", "Issoufou"},
        {"Niger", "Hadjara Moussa", true, "Hadjara", "Moussa"},
        {"Niger", "Hadjia Adjaratou SALEY", true, "Adjaratou", "Saley"},
        {"Niger", "Hadiza Boubacar", true, "Hadiza", "Boubacar"},
        {"Niger", "Mme Haoua SALEY épouse MOUSSA", true, "Haoua", "Saley épouse Moussa"},
        {"Niger", "Haoua Saley ÉPOUSE Moussa", true, "Haoua", "Saley épouse Moussa"},
        {"Niger", "Saley épouse Moussa Haoua", false, "Haoua", "Saley épouse Moussa"},
        {"Niger", "Mariama HAMIDOU née SEYNI", true, "Mariama", "Hamidou née Seyni"},
        {"Niger", "Aïssa Kané veuve Diallo", true, "Aïssa", "Kané veuve Diallo"},
        {"Niger", "Hadjia MAHAMANE", true, "Hadjia", "Mahamane"},
        {"Guinée", "Elhadj Mamadou DIALLO", true, "Mamadou", "Diallo"},
        {"Guinée", "Elh. Alpha CONDÉ", true, "Alpha", "Condé"},
        {"Guinée", "Hadja CAMARA", true, "Hadja", "Camara"},
        {"Guinée", "Mallam Sékou TOURÉ", true, "Mallam Sékou", "Touré"},
        {"Sénégal", "Adja Fatou DIOP", true, "Fatou", "Diop"},
        {"Sénégal", "Veuve Awa Traoré", true, "Awa", "Traoré"},
        {"Mali", "Mme Veuve Traoré Awa", false, "Awa", "Traoré"},
        {"", "Mallam Sani GARBA", true, "Mallam Sani", "Garba"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.pays) + " : " + c.ecrit);
        // Written back for the server, the name splits the same way again, whatever the order.
        const auto [prenom, nom] = soutien::separe_puis_retransmis(c.ecrit, c.prenom_d_abord, c.pays, c.prenom, c.nom);
        // The key of the stored name is the key of the name as typed.
        EXPECT_EQ(tableur::cle_de_personne(prenom, nom, u(c.pays)),
                  tableur::cle_de_personne(u(c.ecrit), QString(), u(c.pays)));
    }
    // One guardian with and without his honorific is one key; a given name kept is no honorific.
    EXPECT_EQ(tableur::cle_de_personne(u("Mallam Sani"), u("Garba"), u("Niger")),
              tableur::cle_de_personne(u("Sani"), u("Garba"), u("Niger")));
    EXPECT_NE(tableur::cle_de_personne(u("Hadjara"), u("Issoufou"), u("Niger")),
              tableur::cle_de_personne(QString(), u("Issoufou"), u("Niger")));
}
