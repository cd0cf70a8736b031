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

#define ARVOS_CLASS_INTERFACE_VERSION 1u
#define ARVOS_QUERY_CLASS_SYMBOL "ArvosQueryClass"
#define ARVOS_QUERY_ICON_SYMBOL "ArvosQueryIcon"

/* What the host offers a class's hooks. Texts are zero-terminated byte strings. */
typedef struct ArvosHostServices {
  uint32_t version; /* ARVOS_CLASS_INTERFACE_VERSION */
  /* Writes a text value (with its zero); text NULL deletes the key, key NULL the application.
   * Answers 1 on success. Inside a hook the write joins the shell's own transaction. */
  int (*profileWriteString)(const char* app, const char* key, const char* text);
  /* The value of a key as text into buffer (size bytes); answers the bytes written, 0 if absent. */
  uint32_t (*profileQueryString)(const char* app, const char* key, char* buffer, uint32_t size);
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
