// CTest label: ecrans_au_clavier
// The screens' tests of this tree do what a person does: every folder of tests/ui that tests a
// screen sends key or mouse events and calls no loader, handler or setter where the workspace or
// a person would act. The lists below say which folders hold no screen, which are still to
// convert, and which direct settings stay because no person can make them.
#include "controle.h"
#include "socle/litteral.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Puts every exception to the keyboard-and-mouse rule into one value, which the test at the end
// hands to clavier::fautes. There are two kinds. A line of r.permis is narrow: it names a path,
// one call and the reason that call stays. A key of r.pas_des_ecrans is broad: it names a whole
// folder and says why it has no screen to operate. When a folder tests a screen and one call has
// to stay direct, use the narrow kind, so that its other tests remain held to the rule. No folder
// named below has an entry of both kinds.
clavier::Regles regles() {
    using litteral::u;
    // Each line of r.permis reads: where, what, why and, on some lines, a number. Where is "*", a
    // folder such as "agenda", or a file such as "palette/palette_espace.cpp", written without the
    // leading tests/ui. What is a call with empty parentheses, a call followed by " =" for a value
    // set through a returned reference, or Q_EMIT. The number may be left out:
    // "retour_reseau/ecrans.cpp" gives 3 for setText(), while "kit_cadre/menu.cpp" gives none for
    // Q_EMIT. The same path and call may stand twice when the reasons differ, as relire() does for
    // "notes/notes_ecran.cpp", with 2 on each line.
    clavier::Regles r;
    // The direct settings that stay, because no person can make them from the screen.
    r.permis = {
        {QStringLiteral("*"), QStringLiteral("arreter()"),
         u("l'instance de démonstration arrêtée : une panne du réseau, que personne ne provoque depuis l'écran")},
        {QStringLiteral("palette/palette_espace.cpp"), QStringLiteral("_annees_proposees() ="),
         u("la réponse du serveur : les années scolaires que l'instance propose")},
        {QStringLiteral("kit_cadre/barre_rail.cpp"), QStringLiteral("choisir()"),
         u("le rail marqué par le programme, qui doit se taire : ce que ce cas vérifie, aucun clic ne le fait")},
        {QStringLiteral("kit_cadre/barre_rail.cpp"), QStringLiteral("setText()"),
         u("le visage d'un outil du rail, que seul le programme qui le bâtit pose")},
        {QStringLiteral("kit_cadre/kit_cadre_cadre.cpp"), QStringLiteral("setText()"),
         u("le texte d'une étiquette, que seul le programme pose")},
        {QStringLiteral("kit_cadre/menu.cpp"), QStringLiteral("Q_EMIT"),
         u("le signal d'une entrée porteur d'un argument, qu'aucun clic n'envoie : ce que ce cas vérifie")},
        // The base of the screens: the loading contract the workspace calls, on a test screen.
        {QStringLiteral("espace/ecran.cpp"), QStringLiteral("charger()"),
         u("le contrat de chargement de la base des écrans, que l'espace appelle : ce que ce fichier vérifie")},
        {QStringLiteral("espace/ecran.cpp"), QStringLiteral("recharger()"),
         u("le contrat de chargement de la base des écrans, que l'espace appelle : ce que ce fichier vérifie")},
        {QStringLiteral("espace/registre.cpp"), QStringLiteral("charger()"),
         u("le chargement d'un écran « à venir » hors de tout espace, tel que l'espace l'appelle")},
        {QStringLiteral("espace/volet.cpp"), QStringLiteral("choisir()"),
         u("le volet marqué par l'espace à l'ouverture d'un écran : ce que ce cas vérifie, aucun clic ne le fait")},
        {QStringLiteral("espace/chemin.cpp"), QStringLiteral("_dessiner_le_fil()"),
         u("un historique posé par l'essai, dessiné comme l'espace le dessine après chaque pas")},
        {QStringLiteral("cadres/page.cpp"), QStringLiteral("accept()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle, une seule fois : ce contrat est ce que ce "
           "fichier vérifie")},
        {QStringLiteral("cadres/page.cpp"), QStringLiteral("reject()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle, une seule fois : ce contrat est ce que ce "
           "fichier vérifie")},
        {QStringLiteral("cadres/photo.cpp"), QStringLiteral("charger()"),
         u("le refus qu'un fichier illisible lève, avant que le clic ne le change en phrase"), 1},
        {QStringLiteral("cadres/selecteur.cpp"), QStringLiteral("setCurrentIndex()"),
         u("un sélecteur sans choix, comme le programme le pose : aucune personne ne retire un choix"), 1},
        {QStringLiteral("navigation/navigation_construction.cpp"), QStringLiteral("Q_EMIT"),
         u("le signal d'un écran vers l'espace et une panne du réseau : le branchement est ce que ce cas vérifie"), 2},
        {QStringLiteral("navigation/navigation_construction.cpp"), QStringLiteral("ouvrir_ressource()"),
         u("le signal d'un écran vers l'espace : le branchement est ce que ce cas vérifie"), 1},
        {QStringLiteral("navigation/navigation_construction.cpp"), QStringLiteral("reseau()"),
         u("une panne du réseau dite par un écran"), 1},
        {QStringLiteral("navigation/recherche.cpp"), QStringLiteral("_pourquoi_pas()"),
         u("une lecture : la phrase qui dit pourquoi un nom ne s'ouvre pas"), 2},
        {QStringLiteral("navigation"), QStringLiteral("_visibles()"),
         u("une lecture : les entrées que le rail et le volet montrent à cette école")},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("aller_au_rang()"),
         u("les bornes de l'historique, qu'aucun maillon ni flèche n'offre"), 3},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("sur_groupe()"),
         u("une clé de groupe inconnue, qu'aucun bouton du rail ne porte"), 1},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("accept()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle, après son enregistrement")},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("reject()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle")},
        {QStringLiteral("navigation/recherche.cpp"), QStringLiteral("reject()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle")},
        {QStringLiteral("navigation/recherche.cpp"), QStringLiteral("Q_EMIT"),
         u("la demande d'ouverture qu'un écran envoie à l'espace, aux clés qu'aucun lien ne réunit : l'ordre où "
           "l'espace les lit est ce que ces cas vérifient"),
         1},
        {QStringLiteral("navigation/recherche.cpp"), QStringLiteral("ouvrir_ressource()"),
         u("la demande d'ouverture qu'un écran envoie à l'espace, aux clés qu'aucun lien ne réunit : l'ordre où "
           "l'espace les lit est ce que ces cas vérifient"),
         1},
        {QStringLiteral("commandes/commandes_poste.cpp"), QStringLiteral("_annees_proposees() ="),
         u("la réponse du serveur : les années scolaires que l'instance propose"), 1},
        {QStringLiteral("commandes/touches.cpp"), QStringLiteral("reject()"),
         u("le formulaire fermé à la fin de chaque cas, comme l'écran qui l'a ouvert le ferme"), 1},
        {QStringLiteral("compte/compte_espace.cpp"), QStringLiteral("_premier_chargement_necessaire()"),
         u("la révision des lignes que l'instance annonce, une réponse du serveur que ce cas fait varier"), 2},
        {QStringLiteral("compte/jeton_et_verrou.cpp"), QStringLiteral("_garder_les_jetons()"),
         u("un renouvellement rapporté par un fil du poste pour un autre compte ou après la déconnexion, "
           "qu'aucune personne ne fait"),
         2},
        {QStringLiteral("compte/jeton_et_verrou.cpp"), QStringLiteral("_sur_verrou_ouvert()"),
         u("le contenu qu'un trousseau abîmé descelle, qu'aucune personne n'écrit"), 1},
        {QStringLiteral("compte/jeton_et_verrou.cpp"), QStringLiteral("Q_EMIT"),
         u("la perte de la session signalée une fois de plus par un client, sur le refus du serveur"), 1},
        {QStringLiteral("compte/oubli.cpp"), QStringLiteral("_sur_session_perdue()"),
         u("la session perdue, que le serveur refuse : aucune personne ne la perd depuis l'écran"), 1},
        {QStringLiteral("fond/fond_ecran.cpp"), QStringLiteral("_sur_avance()"),
         u("l'avance que rapporte le fil du premier téléchargement, qu'aucune personne ne donne")},
        {QStringLiteral("fond/fond_ecran.cpp"), QStringLiteral("_sur_fini()"),
         u("la fin, complète ou interrompue, que rapporte le fil du premier téléchargement, qu'aucune personne ne "
           "donne")},
        {QStringLiteral("fond/fond_espace.cpp"), QStringLiteral("_sur_reseau()"),
         u("l'état du réseau que dit la liaison, en ligne ou hors ligne : une panne, qu'aucune personne ne fait")},
        {QStringLiteral("fond/fond_espace.cpp"), QStringLiteral("_tic_de_synchro()"),
         u("le tic périodique de l'horloge, qu'aucune personne ne donne")},
        {QStringLiteral("fond/fond_espace.cpp"), QStringLiteral("_sur_fin_synchro()"),
         u("le rapport que rend le fil d'une synchronisation, fait des réponses du serveur")},
        {QStringLiteral("fond/fond_espace.cpp"), QStringLiteral("_synchro_a_refaire() ="),
         u("une demande notée pendant une synchronisation, dont ce cas donne la fin")},
        {QStringLiteral("fond/fond_espace.cpp"), QStringLiteral("_sur_avance_synchro()"),
         u("l'avance que rapporte le fil d'une synchronisation, qu'aucune personne ne donne")},
        {QStringLiteral("fond/fond_espace.cpp"), QStringLiteral("_sur_avance_chargement()"),
         u("l'avance que rapporte le fil du premier téléchargement, qu'aucune personne ne donne")},
        {QStringLiteral("fond/fond_espace.cpp"), QStringLiteral("_rafraichir_file()"),
         u("la file relue quand un écran la dit changée, sur un espace sans file : aucun geste ne la relit")},
        {QStringLiteral("fond"), QStringLiteral("_rejeu_en_cours() ="),
         u("une synchronisation en cours, dont ce cas donne la fin, ou le téléchargement que la fenêtre remet à "
           "l'espace qu'elle bâtit")},
        {QStringLiteral("fond"), QStringLiteral("_suivre_le_chargement()"),
         u("le téléchargement que la fenêtre remet à l'espace qu'elle bâtit, comme elle le remet")},
        {QStringLiteral("retour_reseau/ecrans.cpp"), QStringLiteral("_sur_avance()"),
         u("l'avance que rapporte le fil du premier téléchargement, qu'aucune personne ne donne"), 1},
        {QStringLiteral("retour_reseau/ecrans.cpp"), QStringLiteral("_sur_fini()"),
         u("la fin que rapporte le fil du premier téléchargement, qu'aucune personne ne donne"), 1},
        {QStringLiteral("retour_reseau/ecrans.cpp"), QStringLiteral("setText()"),
         u("les phrases que l'écran de connexion pose lui-même (panne, adresse, compte de démonstration), toutes "
           "à la fois pour ce cas de mise en page : aucune personne ne les écrit"),
         3},
        {QStringLiteral("retour_reseau/retour_reseau_liaison.cpp"), QStringLiteral("_tic_de_synchro()"),
         u("le tic périodique de l'horloge, qu'aucune personne ne donne"), 1},
        {QStringLiteral("retour_reseau/retour_reseau_liaison.cpp"), QStringLiteral("_sur_joignabilite()"),
         u("le signal du système qui dit le réseau revenu, qu'aucune personne ne donne"), 1},
        {QStringLiteral("retour_reseau/retour_reseau_liaison.cpp"), QStringLiteral("_rafraichir_file()"),
         u("une écriture que l'essai pose dans la file, signalée comme l'écran qui écrit la signale : la mise en "
           "place de l'attente, non ce que ce cas vérifie"),
         1},
        {QStringLiteral("saisie_notes/touches.cpp"), QStringLiteral("_modifiable()"),
         u("une lecture : la grille ouverte est-elle modifiable"), 1},
        {QStringLiteral("petits_ecrans/cartes_kit.cpp"), QStringLiteral("setText()"),
         u("le chiffre d'une carte, que seul l'écran qui la remplit écrit : ce que ce cas vérifie")},
        {QStringLiteral("petits_ecrans/cartes_ecrans.cpp"), QStringLiteral("reject()"),
         u("la fiche fermée à la fin de l'essai, comme l'écran qui l'a ouverte la ferme"), 1},
        {QStringLiteral("petits_ecrans/base_hauteur.cpp"), QStringLiteral("reject()"),
         u("la page fermée à la fin de l'essai, comme l'écran qui l'a ouverte la ferme"), 1},
        {QStringLiteral("petits_ecrans/base_images.cpp"), QStringLiteral("reject()"),
         u("la fiche fermée après sa photo, comme l'écran qui l'a ouverte la ferme"), 1},
        {QStringLiteral("petits_ecrans/base_marche.cpp"), QStringLiteral("entrer()"),
         u("la connexion du compte et son premier code, la mise en place de la marche et non ce qu'elle parcourt"), 2},
        {QStringLiteral("grande_ecole_suite/emploi_semaines.cpp"), QStringLiteral("charger()"),
         u("l'écran chargé comme l'espace le charge, sans synchronisation à côté : ce cas compte les semaines que "
           "l'écran déplie"),
         1},
        {QStringLiteral("grande_ecole_sans_delai/emploi_de_toute_l_ecole.h"), QStringLiteral("charger()"),
         u("l'écran chargé comme l'espace le charge, sans synchronisation à côté : les cas qui l'ouvrent comptent "
           "les semaines que l'écran déplie et les mises en page de chacune"),
         1},
        {QStringLiteral("grande_ecole_suite/poste_recherche.cpp"), QStringLiteral("charger()"),
         u("l'écran chargé comme l'espace le charge, sans synchronisation à côté : ce cas compte ses dessins"), 1},
        {QStringLiteral("appel/appel.cpp"), QStringLiteral("charger()"),
         u("un serveur à nous, qui répond ce que l'instance ne répond pas (un refus, une clôture sans appel, une "
           "année close) : aucun espace ne s'ouvre sur lui, l'écran chargé comme l'espace le charge"),
         4},
        {QStringLiteral("ses_notes_le_suivent/ses_notes_le_suivent.cpp"), QStringLiteral("charger()"),
         u("l'appel sur la copie locale que la marche de l'année a remplie, chargé comme l'espace le charge, en "
           "ligne puis son serveur arrêté : les jours passés qu'il liste hors ligne, ce que ce cas vérifie"),
         1},
        {QStringLiteral("appel/appel.cpp"), QStringLiteral("_jour_lisible()"),
         u("une lecture : le jour tel que l'écran l'écrit"), 1},
        {QStringLiteral("notes/notes_ecran.cpp"), QStringLiteral("relire()"),
         u("une classe sans matière, qu'aucune classe de l'instance n'est : les panneaux relus comme le trio les relit "
           "alors"),
         2},
        {QStringLiteral("notes/notes_ecran.cpp"), QStringLiteral("relire()"),
         u("une matière qu'aucun choix n'offre (pas la sienne, jamais lue) : le refus du serveur et le vide hors "
           "ligne, relus comme le trio les relit"),
         2},
        {QStringLiteral("creneaux/apercu.cpp"), QStringLiteral("_hauteur()"),
         u("une lecture : la hauteur que la carte des créneaux se donne pour ses heures")},
        {QStringLiteral("creneaux/apercu.cpp"), QStringLiteral("_y()"),
         u("une lecture : la hauteur où la carte place une heure")},
        {QStringLiteral("creneaux/formulaire.cpp"), QStringLiteral("_creneaux_de_l_ecole()"),
         u("une lecture : les créneaux que le formulaire compare, sans miroir"), 1},
        {QStringLiteral("creneaux/formulaire.cpp"), QStringLiteral("_nom()"),
         u("une lecture : le nom qu'il lit d'une ligne, sans miroir"), 1},
        // The agenda drawn into a recorder and its geometry read: what it traces, no gesture.
        {QStringLiteral("agenda"), QStringLiteral("_peindre_grille()"),
         u("un dessin dans un enregistreur : ce que l'agenda trace, lu trait par trait")},
        {QStringLiteral("agenda"), QStringLiteral("_peindre_bloc()"),
         u("un dessin dans un enregistreur : ce qu'un bloc trace, lu trait par trait")},
        {QStringLiteral("agenda"), QStringLiteral("_y()"), u("une lecture : la hauteur où l'agenda place une heure")},
        {QStringLiteral("agenda"), QStringLiteral("_police()"), u("une lecture : la police d'un texte de l'agenda")},
        {QStringLiteral("agenda"), QStringLiteral("_titre_de()"), u("une lecture : le titre qu'un bloc écrit")},
        {QStringLiteral("agenda"), QStringLiteral("_jours_montres()"),
         u("une lecture : les jours que l'agenda montre")},
        {QStringLiteral("agenda"), QStringLiteral("_du_jour()"), u("une lecture : les cours qu'il tient pour un jour")},
        {QStringLiteral("agenda_suite/mois.cpp"), QStringLiteral("_peindre_mois()"),
         u("un dessin dans un enregistreur : ce que le mois trace, lu trait par trait"), 1},
        {QStringLiteral("emploi_ecran_suite/ics.cpp"), QStringLiteral("_fuseau()"),
         u("une lecture : le fuseau que l'export retient de la réponse gardée"), 2},
        {QStringLiteral("emploi_ecran_suite/pdf.cpp"), QStringLiteral("_qui_regarde()"),
         u("une lecture : ce que la vue regarde, tel que le titre l'écrit"), 1},
        {QStringLiteral("emploi_ecran_suite/pdf.cpp"), QStringLiteral("_filtre() ="),
         u("une classe que le serveur ne connaît pas, qu'aucun choix n'offre : son refus, puis la vue remise"), 2},
        {QStringLiteral("emploi_ecran_suite/emploi_legende.cpp"), QStringLiteral("_choisir_la_classe()"),
         u("une clé qu'aucun lien de la légende ne porte : ce que ce cas vérifie, aucun clic ne la donne"), 1},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_grille()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_motif()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_date()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_heure()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_salle()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_choix_matiere()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 2},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_choix_enseignant()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 2},
        {QStringLiteral("changement/changement_page.cpp"), QStringLiteral("_matieres()"),
         u("une lecture : les matières que la page propose"), 2},
        {QStringLiteral("changement/ecriture.cpp"), QStringLiteral("_libelles()"),
         u("une lecture : les libellés que l'écriture ajoute à une ligne du miroir"), 2},
        // The office's screens: a gesture called where its greyed button leaves no click to reach it,
        // and the end of a synchronisation.
        {QStringLiteral("impayes/impayes_lecture.cpp"), QStringLiteral("_enregistrer()"),
         u("l'encaissement d'une ligne qui ne doit rien, dont le bouton est grisé : aucun clic ne l'atteint, ce cas "
           "vérifie que le geste lui-même ne compose rien"),
         1},
        {QStringLiteral("impayes/impayes_lecture.cpp"), QStringLiteral("_enregistrer_sans_miroir()"),
         u("l'encaissement d'une ligne qui ne doit rien, dont le bouton est grisé : aucun clic ne l'atteint, ce cas "
           "vérifie que le geste lui-même ne compose rien"),
         1},
        {QStringLiteral("impayes/poste.cpp"), QStringLiteral("_enregistrer()"),
         u("l'encaissement d'une ligne sans mois, dont le bouton est grisé : aucun clic ne l'atteint, ce cas vérifie "
           "que le geste lui-même ne compose rien"),
         1},
        {QStringLiteral("impayes/poste.cpp"), QStringLiteral("_sur_fin_synchro()"),
         u("la fin d'une synchronisation qui a tiré des lignes, que seul le fil de synchronisation annonce"), 1},
        {QStringLiteral("relances/envoi.cpp"), QStringLiteral("_envoyer_la_relance()"),
         u("des familles que la page de relance ne propose pas (un choix précis de familles, une inscription inconnue "
           "ou d'une autre école) et les réponses d'un serveur nu : la page ne relance que la ligne choisie ou toutes "
           "les lignes montrées"),
         6},
        {QStringLiteral("relances/paiement.cpp"), QStringLiteral("_enregistrer_sans_miroir()"),
         u("une inscription que l'instance ne connaît pas, qu'aucune ligne servie ne porte"), 1},
        {QStringLiteral("ce_qui_est_arrete/reussite_au_bareme.cpp"), QStringLiteral("charger()"),
         u("l'écran des bulletins sur la copie de l'école de septembre, qu'aucun espace n'ouvre ici : chargé comme "
           "l'espace le charge à son ouverture"),
         1},
        {QStringLiteral("listes/eleves.cpp"), QStringLiteral("charger()"),
         u("l'écran rouvert alors que rien n'a changé, comme l'espace le rouvre à chaque passage : ce cas vérifie "
           "qu'il ne relit rien, ce que l'entrée « Actualiser » ferait"),
         1},
        {QStringLiteral("chiffres"), QStringLiteral("montrer()"),
         u("les données d'un bloc (les séances du jour, l'échéancier), que seul l'écran qui le remplit lui donne : ce "
           "que ces cas vérifient")},
        {QStringLiteral("chiffres/terrain.cpp"), QStringLiteral("_identifiant_du_rang()"),
         u("une lecture : la séance d'une rangée du tableau"), 1},
        {QStringLiteral("chiffres/chiffres_squelette.cpp"), QStringLiteral("charger()"),
         u("le squelette des écrans de chiffres sur un écran d'essai qu'aucun menu n'ouvre : chargé comme l'espace le "
           "charge à l'ouverture et au changement d'école, ce contrat est ce que ce fichier vérifie")},
        {QStringLiteral("equipe_pedagogique/equipe_pedagogique_lecture.cpp"), QStringLiteral("charger()"),
         u("l'écran sans instance ni miroir, qu'aucun menu n'offre alors : chargé comme l'espace le charge"), 1},
        {QStringLiteral("equipe_pedagogique/equipe_pedagogique_lecture.cpp"), QStringLiteral("recharger()"),
         u("le même écran muni d'un miroir vide, qu'aucun menu n'offre non plus : relu comme l'espace le relit"), 1},
        {QStringLiteral("equipe_pedagogique/ecritures.cpp"), QStringLiteral("_nom()"),
         u("une lecture : le nom qu'une ligne montre d'un enseignant"), 2},
        {QStringLiteral("administration/administration.cpp"), QStringLiteral("charger()"),
         u("les vues d'un serveur nu, réponses que l'essai pose, sur lequel aucun espace ne s'ouvre : l'écran chargé "
           "et relu comme l'espace le charge à son ouverture et le relit par F5")},
        {QStringLiteral("administration/administration.cpp"), QStringLiteral("recharger()"),
         u("les vues d'un serveur nu, réponses que l'essai pose, sur lequel aucun espace ne s'ouvre : l'écran chargé "
           "et relu comme l'espace le charge à son ouverture et le relit par F5")},
        {QStringLiteral("administration/configuration.cpp"), QStringLiteral("charger()"),
         u("les vues d'un serveur nu, réponses que l'essai pose, sur lequel aucun espace ne s'ouvre : l'écran chargé "
           "et relu comme l'espace le charge à son ouverture et le relit par F5")},
        {QStringLiteral("administration/configuration.cpp"), QStringLiteral("recharger()"),
         u("les vues d'un serveur nu, réponses que l'essai pose, sur lequel aucun espace ne s'ouvre : l'écran chargé "
           "et relu comme l'espace le charge à son ouverture et le relit par F5")},
        {QStringLiteral("accueil/accueil.cpp"), QStringLiteral("_peut()"),
         u("une lecture : les droits du compte ouvrent-ils un bloc de l'accueil"), 4},
        {QStringLiteral("apercu/vue_d_ensemble.cpp"), QStringLiteral("_dessiner_graphique()"),
         u("la vue d'ensemble d'une liste qui n'en a pas, dont aucun bouton n'atteint les gestes : ce cas vérifie "
           "qu'ils ne font rien"),
         1},
        {QStringLiteral("apercu/vue_d_ensemble.cpp"), QStringLiteral("_montrer_graphique()"),
         u("la vue d'ensemble d'une liste qui n'en a pas, dont aucun bouton n'atteint les gestes : ce cas vérifie "
           "qu'ils ne font rien"),
         1},
        {QStringLiteral("apercu/vue_d_ensemble.cpp"), QStringLiteral("_graphes()"),
         u("une lecture : les graphiques que la liste tient pour sa vue d'ensemble"), 1},
        {QStringLiteral("apercu/vue_d_ensemble.cpp"), QStringLiteral("_tronque()"),
         u("une lecture : la table coupée à ses premières lignes"), 1},
        {QStringLiteral("apercu/vue_d_ensemble.cpp"), QStringLiteral("charger()"),
         u("une liste d'enfants bornée par une ligne parente qu'aucune fiche de ces essais n'ouvre : chargée comme la "
           "fiche qui la montre la charge"),
         1},
        {QStringLiteral("apercu/carte.cpp"), QStringLiteral("_point_sous()"),
         u("une lecture : le point que la carte trouve sous un pixel, pour y cliquer"), 3},
        {QStringLiteral("apercu/carte.cpp"), QStringLiteral("_dessiner_carte()"),
         u("la carte d'une liste qui n'en a pas, dont aucun bouton n'atteint les gestes : ce cas vérifie qu'ils ne "
           "font rien"),
         1},
        {QStringLiteral("apercu/carte.cpp"), QStringLiteral("_montrer_carte()"),
         u("la carte d'une liste qui n'en a pas, dont aucun bouton n'atteint les gestes : ce cas vérifie qu'ils ne "
           "font rien"),
         1},
        {QStringLiteral("saisie/fenetre.cpp"), QStringLiteral("valider()"),
         u("la vérification de l'envoi même, qu'aucun clic n'atteint quand ses boutons sont grisés : ce que ce cas "
           "vérifie"),
         2},
        {QStringLiteral("saisie"), QStringLiteral("_texte()"),
         u("une lecture : le texte d'une cellule, tel que l'écriture le lit")},
        {QStringLiteral("saisie/saisie_instance.cpp"), QStringLiteral("reject()"),
         u("la fenêtre fermée à la fin de son cas, comme la liste qui l'a ouverte la ferme"), 2},
        {QStringLiteral("direction/direction_vues.cpp"), QStringLiteral("charger()"),
         u("les vues d'un serveur nu, réponses que l'essai pose, sur lequel aucun espace ne s'ouvre : l'écran chargé "
           "comme l'espace le charge à son ouverture et au changement d'école")},
        {QStringLiteral("direction/direction_vues.cpp"), QStringLiteral("recharger()"),
         u("les vues d'un serveur nu, sur lequel aucun espace ne s'ouvre : l'écran relu comme l'espace le relit par "
           "F5"),
         1},
        {QStringLiteral("direction/direction_vues.cpp"), QStringLiteral("_peut()"),
         u("une lecture : les droits du compte ouvrent-ils ces graphiques")},
        {QStringLiteral("direction/direction_demo.cpp"), QStringLiteral("_identifiant_du_rang()"),
         u("une lecture : la séance d'une rangée du tableau"), 1},
        {QStringLiteral("references/position.cpp"), QStringLiteral("Q_EMIT"),
         u("la carte qui ne peut servir ses tuiles : une panne, que personne ne provoque depuis le formulaire"), 1},
        {QStringLiteral("references/position.cpp"), QStringLiteral("indisponible()"),
         u("la carte qui ne peut servir ses tuiles : une panne, que personne ne provoque depuis le formulaire"), 1},
        {QStringLiteral("gestes/nombre.cpp"), QStringLiteral("setText()"),
         u("le presse-papiers rempli par un autre programme, hors du champ où l'on colle"), 2},
        {QStringLiteral("gestes/outils.h"), QStringLiteral("setText()"),
         u("le presse-papiers rempli par un autre programme, hors de la fenêtre"), 1},
        {QStringLiteral("ressource/lecture.cpp"), QStringLiteral("_tronque()"),
         u("une lecture : la table coupée à ses premières lignes")},
        {QStringLiteral("ressource/lecture.cpp"), QStringLiteral("charger()"),
         u("une liste sans miroir, que l'espace n'offre jamais : chargée comme l'écran qui la bâtit hors de l'espace "
           "la charge"),
         1},
        {QStringLiteral("ressource/ressource_construction.cpp"), QStringLiteral("selectionner()"),
         u("la ligne que l'écran choisit lui-même après une écriture, disparue depuis : aucun clic ne la désigne"), 1},
        {QStringLiteral("ressource/ressource_instance.cpp"), QStringLiteral("charger()"),
         u("les listes de l'université, qu'aucune école de la démonstration n'offre à son menu, et une liste d'enfants "
           "qu'aucune ligne n'ouvre : chargées comme l'espace qui les montre les charge"),
         1},
        {QStringLiteral("page_import/ouverture.cpp"), QStringLiteral("charger()"),
         u("la liste des familles sous le compte de l'enseignant, que ni son menu ni sa palette n'offrent : chargée "
           "comme l'espace la chargerait, pour rencontrer la garde de l'import sous ses droits"),
         1},
        {QStringLiteral("formulaire/formulaire_cadre.cpp"), QStringLiteral("_annee_du_formulaire_champ()"),
         u("une lecture : le champ d'année que le formulaire suit")},
        {QStringLiteral("formulaire/corps.cpp"), QStringLiteral("charger()"),
         u("le fichier que la personne choisit dans la fenêtre du système, qu'aucun essai ne mène"), 1},
        {QStringLiteral("menu_ligne/menu.cpp"), QStringLiteral("charger()"),
         u("une liste qu'aucun espace de travail ne porte, chargée comme la fenêtre qui la porte la charge : ce que ce "
           "cas vérifie"),
         1},
        {QStringLiteral("regard/vue.cpp"), QStringLiteral("_trier_par()"),
         u("le tri sans sens demandé, qu'aucun geste n'appelle (le filtre d'une colonne dit toujours le sens) : ce que "
           "ce cas vérifie"),
         3},
        {QStringLiteral("regard/selecteurs.cpp"), QStringLiteral("selectRow()"),
         u("la ligne rechoisie pendant un rechargement, pour le voir sous son voile : aucun clic n'a lieu à cet "
           "instant"),
         1},
        {QStringLiteral("pages_speciales/poste.cpp"), QStringLiteral("_vignettes()"),
         u("une lecture : le cache des vignettes de l'écran et ses téléchargements en attente")},
        {QStringLiteral("pages_speciales/poste.cpp"), QStringLiteral("reject()"),
         u("l'éditeur de modèles fermé à la fin de son cas, comme l'écran qui l'a ouvert le ferme"), 4},
        {QStringLiteral("fiche_eleve/droits_hors_liste.cpp"), QStringLiteral("charger()"),
         u("la fiche sous des droits qui n'ouvrent pas la liste des élèves (aucun, la direction seule, l'enseignant "
           "devant un élève d'aucune de ses classes) : aucune personne ne l'ouvre ainsi, elle est lue comme son écran "
           "la lit"),
         2},
        {QStringLiteral("fiche_classe/hors_espace.cpp"), QStringLiteral("charger()"),
         u("la fiche d'une classe hors de tout espace (sans les capacités de l'instance, d'une ligne sans identifiant, "
           "dans une fenêtre à elle) : aucune liste ne l'ouvre ainsi, elle est lue comme son écran la lit"),
         3},
        {QStringLiteral("fiche_classe/hors_espace.cpp"), QStringLiteral("reject()"),
         u("la fiche fermée à la fin de l'essai, comme l'écran qui l'a ouverte la ferme"), 1},
        {QStringLiteral("fiche_classe/paiements.cpp"), QStringLiteral("charger()"),
         u("la fiche d'une classe sous le compte de l'accueil, dont les droits n'ouvrent ni la liste des classes ni "
           "l'onglet : elle est lue comme son écran la lit, pour rencontrer le refus du serveur"),
         1},
        {QStringLiteral("fiche_decrite/fiche_decrite_gestes.cpp"), QStringLiteral("charger()"),
         u("la fiche hors de tout espace, ou sous des droits vides qui n'ouvrent aucune liste : aucune personne ne "
           "l'ouvre ainsi, elle est lue comme son écran la lit"),
         1},
        {QStringLiteral("fiche_decrite/fiche_decrite_instance.cpp"), QStringLiteral("charger()"),
         u("la fiche d'un enseignant sous le compte de l'accueil, dont aucune liste ne mène là : elle est lue comme "
           "son écran la lit, pour rencontrer le refus du serveur"),
         1},
        {QStringLiteral("enregistrement/enregistrement_instance.cpp"), QStringLiteral("charger()"),
         u("la liste des classes sous un compte dont le menu ne l'offre pas (le comptable) : chargée comme l'espace "
           "la chargerait, pour rencontrer le refus du serveur"),
         1},
        {QStringLiteral("enregistrement/enregistrement_instance.cpp"), QStringLiteral("_ouvrir_formulaire()"),
         u("le formulaire d'une classe sous ce compte, que ni « Modifier » ni la fiche ne lui ouvrent : ouvert comme "
           "l'écran l'ouvre, pour rencontrer le refus du serveur"),
         1},
        {QStringLiteral("enregistrement/poste.cpp"), QStringLiteral("_enregistrer()"),
         u("un versement sans année, qu'aucun formulaire n'envoie (l'année y est requise) : la règle même du numéro "
           "de reçu, ce que ce cas vérifie"),
         1},
        {QStringLiteral("enregistrement/poste.cpp"), QStringLiteral("_sur_fin_synchro()"),
         u("la fin d'une synchronisation, qu'un fil du poste annonce pendant que l'écriture attend sa réponse : "
           "aucune personne ne la provoque à cet instant"),
         1},
        {QStringLiteral("rien_perdu/ce_poste.cpp"), QStringLiteral("connexion()"),
         u("une autre connexion du compte, celle d'un autre appareil : faite à l'instance, hors de ce poste"), 1},
        {QStringLiteral("rien_perdu/retours.cpp"), QStringLiteral("_tic_de_synchro()"),
         u("le tic périodique de l'horloge, qu'aucune personne ne donne")},
        {QStringLiteral("fenetre_fluide/lectures_a_cote.cpp"), QStringLiteral("charger()"),
         u("l'écran chargé comme l'espace le charge : ce cas compte les lectures du miroir que fait ce chargement")},
        {QStringLiteral("flux_appareils/appareils.cpp"), QStringLiteral("connexion()"),
         u("une autre connexion du compte, celle d'un téléphone : faite à l'instance, hors de ce poste"), 1},
        {QStringLiteral("masse_salariale/apercu.cpp"), QStringLiteral("charger()"),
         u("l'aperçu de la paie sous le compte de l'accueil, dont l'espace n'offre pas « Aperçu du mois… » : chargé "
           "comme l'espace le chargerait, pour rencontrer le refus du serveur"),
         1},
        {QStringLiteral("masse_salariale/apercu.cpp"), QStringLiteral("generer()"),
         u("la garde de la génération sous ce compte, qu'aucun geste n'atteint quand son bouton est grisé : ce que "
           "ce cas vérifie"),
         1},
        {QStringLiteral("finances/finances_demo.cpp"), QStringLiteral("charger()"),
         u("l'écran sous le compte de l'accueil, dont le menu ne l'offre pas : chargé comme l'espace le chargerait, "
           "pour rencontrer le refus du serveur"),
         1},
        {QStringLiteral("carte_ecran/etat.cpp"), QStringLiteral("_pixmap()"),
         u("la tuile que la peinture de la carte demande, demandée comme elle la demande : le cache des tuiles en "
           "mémoire et sur le disque est ce que ces cas vérifient")},
        {QStringLiteral("carte_ecran/carte_des_ecrans.cpp"), QStringLiteral("_point_sous()"),
         u("une lecture : le point que la carte trouve sous un pixel, pour y cliquer"), 1},
        {QStringLiteral("graphiques_genres/catalogue.cpp"), QStringLiteral("_graphes()"),
         u("une lecture : les graphiques du catalogue que la vue de l'écran doit montrer")},
        {QStringLiteral("graphiques/toile.cpp"), QStringLiteral("setText()"),
         u("le presse-papiers rempli par un autre programme, avant que le graphique n'y copie rien"), 1},
        {QStringLiteral("passage_annee/passage_annee_poste.h"), QStringLiteral("charger()"),
         u("l'écran sous un compte dont le menu ne l'offre pas (le comptable) : chargé comme l'espace le chargerait, "
           "pour rencontrer le refus du serveur"),
         1},
        {QStringLiteral("passage_annee"), QStringLiteral("_case()"),
         u("une lecture : la case à cocher d'une ligne, pour y taper la barre d'espace")},
        {QStringLiteral("passage_annee"), QStringLiteral("_choisi()"),
         u("une lecture : l'identifiant de l'année ou de la classe qu'un sélecteur montre")},
        {QStringLiteral("editeur_modele/enregistrement.cpp"), QStringLiteral("enregistrer()"),
         u("la garde de l'enregistrement même, qu'aucun geste n'atteint quand son bouton est grisé : ce que ce cas "
           "vérifie"),
         1},
        {QStringLiteral("editeur_modele/instance.cpp"), QStringLiteral("reject()"),
         u("l'éditeur fermé à la fin de l'essai, comme l'écran qui l'a ouvert le ferme"), 4},
        {QStringLiteral("editeur_modele/instance.cpp"), QStringLiteral("_vignettes()"),
         u("l'attente du fil qui lit les vignettes, que personne n'attend : une lecture"), 2},
        {QStringLiteral("grande_ecole/grande_ecole_accueil.cpp"), QStringLiteral("connexion()"),
         u("une lecture : la connexion SQLite du miroir, suivie pour compter les lignes lues entières"), 1},
        {QStringLiteral("singe/singe.cpp"), QStringLiteral("reject()"),
         u("le garde-fou de la chasse : une fenêtre bloquante que la touche Échap n'a pas fermée est finie quand même, "
           "pour que la chasse continue"),
         2},
        {QStringLiteral("parcours/parcours_appel.cpp"), QStringLiteral("_jour_lisible()"),
         u("une lecture : le jour de l'appel tel que l'écran l'écrit dans son sous-titre"), 1},
        {QStringLiteral("parcours/bureau_ecriture.cpp"), QStringLiteral("_texte()"),
         u("une lecture : le texte d'une cellule de la saisie, gardé après le refus"), 2},
        {QStringLiteral("enseignant_usage_suite/semaine_de_rattrapage.cpp"), QStringLiteral("_choix_classe()"),
         u("une lecture : le choix de la classe de l'écran, pour le trouver"), 1},
        {QStringLiteral("enseignant_usage_suite/semaine_de_rattrapage.cpp"), QStringLiteral("_colonnes()"),
         u("une lecture : les colonnes que l'agenda dessine et leur largeur")},
        {QStringLiteral("enseignant_usage_suite/semaine_de_rattrapage.cpp"), QStringLiteral("_jours_montres()"),
         u("une lecture : les jours que l'agenda montre")},
        {QStringLiteral("import_suite/lecture_et_course.cpp"), QStringLiteral("reject()"),
         u("la touche Échap de la fenêtre qui tient lieu d'espace : elle ferme la page en vue comme l'espace la "
           "ferme"),
         1},
        {QStringLiteral("series_ecrans/graphiques_des_ecrans.cpp"), QStringLiteral("_periode()"),
         u("une lecture : la période que le grand livre regarde après le choix de l'année"), 1},
        {QStringLiteral("changement/entrees.cpp"), QStringLiteral("_lire_valeur()"),
         u("une lecture : la valeur qu'un champ du formulaire des créneaux montre"), 1},
        {QStringLiteral("changement_suite/panneaux.cpp"), QStringLiteral("setCurrentRow()"),
         u("un remplaçant grisé fait courant par le programme : ce que ce cas vérifie, aucun clic ne le prend"), 1},
        {QStringLiteral("changement_suite"), QStringLiteral("_autre_de_l_echange()"),
         u("une lecture : le cours que la page retient pour l'échange")},
        {QStringLiteral("changement_suite/panneaux.cpp"), QStringLiteral("_semaine()"),
         u("une lecture : les cours de la semaine que la page propose à l'échange"), 1},
        {QStringLiteral("changement_suite/enregistrement.cpp"), QStringLiteral("_peindre_grille()"),
         u("un dessin dans un enregistreur : ce que l'agenda trace, lu trait par trait"), 1},
    };
    // Folders that hold no screen: kit units, writers, drawings, arithmetic.
    r.pas_des_ecrans[QStringLiteral("carte_tuiles")] =
        litteral::u("l'arithmétique des tuiles des fonds de carte, sans écran");
    // Each of these statements sets one key to one reason, and the keys are all different, so
    // their order has no effect. Writing a key a second time would replace its first reason
    // without any message, so look for the name before adding a line. This key is also easily
    // confused with "documents" just below: here the tests follow the text and links of the
    // repository's own documents, there they look at a drawn card. Renaming one folder must not
    // touch the other's key.
    r.pas_des_ecrans[QStringLiteral("documentation")] =
        litteral::u("les documents du dépôt et leurs liens, sans écran");
    // What exempts a folder is having nothing to operate, not having nothing to look at. A pupil's
    // card is drawn and can be seen, but it has no field, button or list that a key or a click
    // could reach, so a test can only draw it and examine the result. The same reading holds for
    // the folders of images and drawings further down, such as "kit", "formules" and "rendu".
    r.pas_des_ecrans[QStringLiteral("documents")] = litteral::u("le dessin de la carte d'élève, sans écran à manier");
    // The subject here is files read as text, so no window exists to receive an event. The same
    // words are also the CTest label at the head of aller_retour.cpp, which likewise reads sources
    // as text. The two uses are independent: this string is a folder name, and changing the label
    // would not require changing it, nor the other way round.
    r.pas_des_ecrans[QStringLiteral("maison_en_ordre")] =
        litteral::u("les recettes des images et les liens des documents, lus comme des fichiers, sans écran");
    // These tests start from something already produced, a workbook or a class's documents, and
    // read it back to compare what it contains. The gesture that asks for the export is not their
    // subject. A test added here that pressed the export button of a screen would make this reason
    // untrue; it would belong in a folder that is held to the rule.
    r.pas_des_ecrans[QStringLiteral("familles_et_frontieres")] =
        litteral::u("les montants d'un classeur exporté et les documents d'une classe, relus, sans écran");
    // The reason rests on who does the reading: a workbook is checked by a reader that is
    // independent of the writer, so a mistake in the writer is not hidden by the same mistake in
    // the reading. Note how wide this exemption is compared with a line of r.permis. It carries no
    // call name and no number, only the folder, so it should last only as long as the whole folder
    // stays without a screen.
    r.pas_des_ecrans[QStringLiteral("export")] =
        litteral::u("les écrivains de classeurs relus par des lecteurs indépendants, sans écran");
    // This folder has its own key and its own reason although its name begins like the previous
    // one; each folder is written out in full here rather than left to a shared beginning. The
    // nine in the sentence is plain text, not a value computed from the tests. If a form of export
    // is added or removed, the sentence has to be edited by hand to stay true.
    r.pas_des_ecrans[QStringLiteral("export_fidele")] =
        litteral::u("les neuf formes d'export d'un tableau relues, sans écran");
    // Going through the API is what sets this folder apart: the year is played by requests and
    // answers, with no workstation window between them. Talking to a server is not enough by
    // itself to be listed here. The tests in "administration/administration.cpp" also work against
    // a bare server, but they load a screen on its answers, so that file stays under the rule and
    // has charger() and recharger() allowed in r.permis instead.
    r.pas_des_ecrans[QStringLiteral("entrees_et_sorties")] =
        litteral::u("l'année d'une école parcourue par l'API, arrivées et départs, sans écran");
    // The subject is close to that of "ce_qui_est_arrete", which is not exempt: its file
    // reussite_au_bareme.cpp loads the report screen, and so has a line in r.permis for charger()
    // with the number 1. Here the stopped reports are read through the API and as a PDF. The
    // reason is cut into two literals that the compiler joins without adding anything, so the
    // space after "les" at the end of the first piece must stay; without it the text would read
    // "lesredémarrages".
    r.pas_des_ecrans[QStringLiteral("arrete_pour_de_bon")] =
        litteral::u("les bulletins arrêtés relus par l'API, leur PDF et la courbe de la fiche, à travers les "
                    "redémarrages, sans écran");
    // The calendar feed is checked as a file, by a reader of the iCalendar format, and not through
    // the screen that offers it. The export made from the timetable screen is treated differently:
    // "emploi_ecran_suite/ics.cpp" remains under the rule and has only its reading of _fuseau()
    // allowed, with the number 2. A test about the button or menu that exports therefore belongs
    // there and not in this folder.
    r.pas_des_ecrans[QStringLiteral("fichiers_surs")] =
        litteral::u("le flux d'agenda lu par un lecteur d'iCalendar et le texte des documents relu, sans écran");
    // A drawing is exempt as a folder only when drawing is all the folder tests. The agenda shows
    // the other case: its _peindre_grille() and _peindre_bloc() are also drawn into a recorder and
    // read stroke by stroke, yet they are allowed one by one in r.permis, so that the remaining
    // tests of "agenda" must still use keys and clicks.
    r.pas_des_ecrans[QStringLiteral("formules")] = litteral::u("le dessin des formules, sans écran");
    // Waiting for the network and starting the program both take place without a screen being
    // operated. What a screen shows when the network fails or returns is another matter:
    // "retour_reseau" stays under the rule, and its direct calls, such as _tic_de_synchro() and
    // _sur_joignabilite(), are each justified in r.permis. The folder "occupation" below also
    // gives the wait for the network as part of its reason, so moving a test from one to the other
    // may mean rewording both.
    r.pas_des_ecrans[QStringLiteral("journal")] =
        litteral::u("l'attente du réseau et l'entrée du programme, sans écran");
    // Only the folder that takes images of single widgets is exempt. Its neighbour in name,
    // "kit_cadre", is held to the rule, and r.permis lists what it may do directly: choisir() and
    // setText() in barre_rail.cpp, setText() in kit_cadre_cadre.cpp, and Q_EMIT in menu.cpp. A
    // test that clicks or types into a widget of the kit does not need this exemption, and one
    // that sets a widget by hand should not be moved here to escape the rule.
    r.pas_des_ecrans[QStringLiteral("kit")] = litteral::u("les images des widgets du kit, sans écran");
    // Two subjects share this folder, and the reason has to cover both, since a key holds a single
    // sentence. The cards of the kit are also met in "petits_ecrans/cartes_kit.cpp", which is not
    // exempt: there setText() on a card's figure has its own line in r.permis, because only the
    // screen that fills the card writes it. If either subject leaves this folder, the sentence
    // should be shortened to match.
    r.pas_des_ecrans[QStringLiteral("occupation")] =
        litteral::u("l'attente du réseau et les colonnes et cartes du kit, sans écran");
    // The blocks of a sheet are rendered and the result examined, with no editor open around them.
    // The editor itself is tested in "editeur_modele", which remains under the rule: there
    // enregistrer(), reject() and _vignettes() are allowed by name, with the numbers 1, 4 and 2. A
    // test that changes a block through the editor therefore goes there.
    r.pas_des_ecrans[QStringLiteral("rendu")] = litteral::u("le dessin des blocs d'une feuille, sans écran");
    // Like "carte_tuiles" above, this is calculation alone: widths go in, widths come out, and no
    // table needs to be shown. In both cases the widget that uses the calculation is tested
    // elsewhere and is not exempt. For the map tiles that is "carte_ecran", where _pixmap() and
    // _point_sous() are allowed call by call.
    r.pas_des_ecrans[QStringLiteral("tableau")] =
        litteral::u("l'arithmétique de l'ajustement des colonnes, sans écran");
    // This is the last exempt folder, and the rules are complete once it is set. A theme is
    // applied to the whole application and then looked at in images, so the tests have no gesture
    // to imitate. To exempt another folder, add a statement of the same form with a reason that
    // says what the folder tests and ends by saying it has no screen, as these do; the value is
    // then returned whole to the test.
    r.pas_des_ecrans[QStringLiteral("theme")] =
        litteral::u("le thème appliqué à l'application et ses images, sans écran");
    // Still to convert: their tests still do by hand what a person does by keys and clicks. A
    // folder leaves this list once converted, and the check then keeps it so.
    // Partly converted: what is left said.
    return r;
}

// One case covers the whole tree of screen tests, so a single fault in a single folder turns it
// red. It opens no window itself: it passes a directory and a set of rules to clavier::fautes and
// judges the list that comes back. When it fails after a new test is written, the first remedy is
// to replace the direct call by the key or mouse events a person would produce. Only if no person
// could cause that effect from the screen does a line with its reason belong in regles().
TEST(EcransAuClavier, chaque_ecran_est_teste_au_clavier_et_a_la_souris) {
    // Declared before the call because clavier::fautes receives its address and the loop below
    // reads it afterwards. It starts empty, so whatever it holds later comes from that one call.
    // Being a QMap, it is walked in key order, which keeps the printed lines in the same order
    // from one run to the next and makes two logs easy to compare.
    QMap<QString, clavier::Compte> comptes;
    // The two results come back by different ways: the faults as the returned list, the counts
    // through the pointer. The first argument is the root of the sources and not tests/ui:
    // aller_retour.cpp adds "/src/ui/etablissement" to the same value to reach a folder of the
    // program. The paths inside the rules, on the other hand, start below tests/ui. The rules are
    // built for this call and live until the end of the statement, so nothing may keep a reference
    // to them after it.
    const QStringList f = clavier::fautes(soutien::sources(), regles(), &comptes);
    // Printed before the expectation and whatever its outcome, so the counts are in the log of a
    // passing run too. They are for information: neither number takes part in the verdict, which
    // depends on the list of faults alone. With a key "exemple" holding 12 for gestes and 3 for
    // reglages, the line reads "  exemple : 12 gestes, 3 réglages directs". An empty map prints
    // nothing and does not fail the test here.
    for (auto i = comptes.begin(); i != comptes.end(); ++i)
        std::cout << "  " << i.key().toStdString() << " : " << i.value().gestes << " gestes, " << i.value().reglages
                  << " réglages directs\n";
    // The only verdict of the case: the list must be empty. The text after it is built only on
    // failure and gives the number of faults, then all of them, one to a line, so that they can be
    // dealt with in one pass instead of one for each run. A list of two strings "a" and "b" prints
    // "2 fautes :", then "a", then "b". The join puts a line break between the entries and none
    // after the last.
    EXPECT_TRUE(f.isEmpty()) << f.size() << " fautes :\n" << f.join(u'\n').toStdString();
}

}  // namespace
