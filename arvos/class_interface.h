/* The interface through which a module gives the desktop shell its object classes.
 *
 * A module exports one function, ArvosQueryClass, that answers the descriptor of a class it
 * holds, or NULL. The shell calls the descriptor's hooks when an object of the class is
 * created, set up and destroyed, handing them a table of host services. Plain C, so that a
 * module can be written in any language that builds a Linux shared object. */
#ifndef ARVOS_CLASS_INTERFACE_H
#define ARVOS_CLASS_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Version 2 added the opened hook and the services from showWindow on. A module reads the
 * version of the services it is handed before it uses a later field, and the host reads a
 * descriptor's version before it reads a later hook. */
#define ARVOS_CLASS_INTERFACE_VERSION 2u
#define ARVOS_QUERY_CLASS_SYMBOL "ArvosQueryClass"
#define ARVOS_QUERY_ICON_SYMBOL "ArvosQueryIcon"

/* A window a module shows: a title, a size and items, in dialog units (a quarter of a
 * character's width, an eighth of its height) from the lower left corner, y growing upwards.
 * Texts are zero-terminated; "\n" breaks a line. The host copies it all before it answers. */
#define ARVOS_WINDOW_MAX_ITEMS 64u
#define ARVOS_WINDOW_MAX_TEXT 4096u /* bytes of one text, its zero not counted */
#define ARVOS_WINDOW_MAX_UNITS 1000 /* the largest width and height */

#define ARVOS_ITEM_TEXT 1u         /* a static text */
#define ARVOS_ITEM_CLOSE_BUTTON 2u /* a push button that closes the window */

typedef struct ArvosWindowItem {
  uint32_t kind; /* ARVOS_ITEM_... */
  uint32_t id;   /* unique within the window, not 0 */
  int16_t x, y, cx, cy;
  const char* text; /* NULL: none */
} ArvosWindowItem;

typedef struct ArvosWindowTemplate {
  uint32_t id; /* the window's, as a transcript names it */
  const char* title;
  int16_t cx, cy;
  uint32_t itemCount;
  const ArvosWindowItem* items;
} ArvosWindowTemplate;

/* Told one object of a class: its handle, title and setup pairs ("KEY=VALUE;..."), valid only
 * during the call. Answers 0 to stop the visit. */
typedef int (*ArvosObjectVisitor)(void* context, uint32_t handle, const char* title, const char* setup);

/* What the host offers a class's hooks. Texts are zero-terminated byte strings. */
typedef struct ArvosHostServices {
  uint32_t version; /* ARVOS_CLASS_INTERFACE_VERSION */
  /* Writes a text value (with its zero); text NULL deletes the key, key NULL the application.
   * Answers 1 on success. Inside a hook the write joins the shell's own transaction. */
  int (*profileWriteString)(const char* app, const char* key, const char* text);
  /* The value of a key as text into buffer (size bytes); answers the bytes written, 0 if absent. */
  uint32_t (*profileQueryString)(const char* app, const char* key, char* buffer, uint32_t size);
  /* From version 2. */
  /* Shows the window on a thread of the host's own and answers at once: 1 when it is on its
   * way, 0 for a template refused (NULL, too large, too many items, an item outside the window
   * or of an unknown kind, two items of one id, a text longer than ARVOS_WINDOW_MAX_TEXT) or a
   * host that is ending. The window closes by its button, Escape, its close box, or the host's end. */
  int (*showWindow)(const ArvosWindowTemplate* window);
  /* Visits the objects of the class that exist, templates left out, in the order they were
   * made; answers how many were visited, 0 for a NULL class or visitor. */
  uint32_t (*visitObjects)(const char* className, ArvosObjectVisitor visit, void* context);
  /* Today's date as YYYYMMDD: the system clock's local date, or the host's setting of it. */
  uint32_t (*today)(void);
} ArvosHostServices;

/* One object as a hook sees it. */
typedef struct ArvosObject {
  uint32_t handle;
  const char* className;
  const char* title;
  const char* setup; /* the setup pairs the hook is told about, "KEY=VALUE;..." */
} ArvosObject;

typedef void (*ArvosObjectHook)(const ArvosHostServices* host, const ArvosObject* object);

typedef struct ArvosClassDescriptor {
  uint32_t version; /* ARVOS_CLASS_INTERFACE_VERSION */
  const char* name;
  const char* defaultTitle;  /* the title of an object created without one */
  ArvosObjectHook created;   /* after creation; setup = the creation's pairs. May be NULL. */
  ArvosObjectHook setup;     /* after a later setup; setup = the new pairs. May be NULL. */
  ArvosObjectHook destroyed; /* before the object goes. May be NULL. */
  /* From version 2: after the object opened, its change committed; setup = the pairs that
   * opened it. Runs on the thread that opened it. May be NULL. */
  ArvosObjectHook opened;
} ArvosClassDescriptor;

/* An icon resource: a small picture in the 16 standard colours, one byte (0-15) a pixel,
 * rows from the top; a pixel of ARVOS_ICON_CLEAR is not drawn, so what lies behind shows. */
#define ARVOS_ICON_CLEAR 255u
typedef struct ArvosIcon {
  uint32_t number;
  const char* name;
  uint32_t width;
  uint32_t height;
  const uint8_t* pixels;
} ArvosIcon;

typedef const ArvosClassDescriptor* (*ArvosQueryClassFunction)(const char* className);
typedef const ArvosIcon* (*ArvosQueryIconFunction)(uint32_t number);

#ifdef __cplusplus
}
#endif

#endif /* ARVOS_CLASS_INTERFACE_H */
